/*
 * Builds the grace-note word tables that the reader tries one after another, each a BwwGraceTable
 * filled once on first use from small rows of names and pitches. Word names are composed from
 * prefixes, counts and note names, so one row yields several words. The parse functions only look
 * a word up in their table and append its graces.
 */
#include "tunes/BwwGraceWords.h"

#include "tunes/BwwGraceTable.h"
#include "tunes/BwwPitchLetters.h"
#include "tunes/TuneModel.h"

namespace
{
using Sequence = BwwGraceTable::Sequence;

struct Named
{
    const char* name;
    int pitch;
};

// Holds the nine note names in a fixed order; doublings relies on the first seven entries lining
// up with its uppers, row by row.
constexpr Named everyNote[]
    = { { "lg", BwwPitchLetters::LG }, { "la", BwwPitchLetters::LA }, { "b", BwwPitchLetters::B },
        { "c", BwwPitchLetters::C },   { "d", BwwPitchLetters::D },   { "e", BwwPitchLetters::E },
        { "f", BwwPitchLetters::F },   { "hg", BwwPitchLetters::HG }, { "ha", BwwPitchLetters::HA } };

// Takes head by value, so callers can pass temporaries and get a new sequence back.
Sequence concat (Sequence head, const Sequence& tail)
{
    head.insert (head.end(), tail.begin(), tail.end());
    return head;
}

const BwwGraceTable& gracenotes()
{
    using namespace BwwPitchLetters;
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        const Named singles[] = { { "ag", LA }, { "bg", B }, { "cg", C },  { "dg", D },
                                  { "eg", E },  { "fg", F }, { "gg", HG }, { "tg", HA } };
        for (auto& s : singles)
            t.add (s.name, BwwGraceTable::plain ({ s.pitch }));
        // Strike words exist for every note but HA, "strlg" through "strhg", each a single grace
        // of that pitch.
        for (auto& n : everyNote)
            if (n.pitch != HA)
                t.add (std::string ("str") + n.name, BwwGraceTable::plain ({ n.pitch }));
        return t;
    }();
    return table;
}

const BwwGraceTable& twoGracenotes()
{
    using namespace BwwPitchLetters;
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        const Named firsts[] = { { "d", D }, { "e", E }, { "f", F }, { "g", HG }, { "t", HA } };
        for (auto& first : firsts)
            for (auto& second : everyNote)
                if (second.pitch < first.pitch)
                    t.add (std::string (first.name) + second.name,
                           BwwGraceTable::plain ({ first.pitch, second.pitch }));
        return t;
    }();
    return table;
}

const BwwGraceTable& doublings()
{
    using namespace BwwPitchLetters;
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        const Named uppers[]
            = { { "lg", D }, { "la", D }, { "b", D }, { "c", D }, { "d", E }, { "e", F }, { "f", HG } };
        // Runs over the seven uppers only, so everyNote's hg and ha get no generated entry; their
        // doublings are added by hand below. Example: "dbc" appends HG, C, D, "tdbc" appends HA,
        // C, D, and "hdbc" appends C, D.
        for (size_t i = 0; i < std::size (uppers); ++i)
        {
            const auto n = everyNote[i].pitch, u = uppers[i].pitch;
            const std::string name = everyNote[i].name;
            t.add ("db" + name, BwwGraceTable::plain ({ HG, n, u }));
            t.add ("tdb" + name, BwwGraceTable::plain ({ HA, n, u }));
            t.add ("hdb" + name, BwwGraceTable::plain ({ n, u }));
        }
        t.add ("dbhg", BwwGraceTable::plain ({ HG, F }));
        t.add ("dbha", BwwGraceTable::plain ({ HA, HG }));
        return t;
    }();
    return table;
}

/** A strike row: the note n struck down to l, and which forms the notation has for it. */
struct StrikeRow
{
    const char* prefix; // "l" for D struck to C
    const char* name;
    int n, l;
    // gForm, thumbForm and singleForms switch off a row's "gst" words, its "tst" words and all its
    // count-1 words. The hg row has no "gst" word, and the ha row has words only from two strikes
    // on.
    bool gForm, thumbForm, singleForms;
};

constexpr StrikeRow strikeRows[] = {
    { "", "la", BwwPitchLetters::LA, BwwPitchLetters::LG, true, true, true },
    { "", "b", BwwPitchLetters::B, BwwPitchLetters::LG, true, true, true },
    { "", "c", BwwPitchLetters::C, BwwPitchLetters::LG, true, true, true },
    { "", "d", BwwPitchLetters::D, BwwPitchLetters::LG, true, true, true },
    { "l", "d", BwwPitchLetters::D, BwwPitchLetters::C, true, true, true },
    { "", "e", BwwPitchLetters::E, BwwPitchLetters::LA, true, true, true },
    { "", "f", BwwPitchLetters::F, BwwPitchLetters::E, true, true, true },
    { "", "hg", BwwPitchLetters::HG, BwwPitchLetters::F, false, true, true },
    { "", "ha", BwwPitchLetters::HA, BwwPitchLetters::HG, false, false, false },
};

/** count strikes: "gst", "tst", "hst" and (from two strikes on) the plain "st" forms. */
BwwGraceTable strikes (int count)
{
    using namespace BwwPitchLetters;
    BwwGraceTable t;
    // Count 1 puts no number in the name ("gstc"); counts 2 and 3 do ("gst2c", "hst3c").
    const std::string number = count == 1 ? "" : std::to_string (count);
    for (auto& row : strikeRows)
    {
        if (count == 1 && !row.singleForms)
            continue;

        Sequence half;
        for (int i = 0; i < count; ++i)
            half = concat (half, BwwGraceTable::plain ({ row.n, row.l }));

        const std::string prefix = row.prefix, suffix = number + row.name;
        // The row prefix goes in front of the form's letters, so at count 1 the D-to-C row makes
        // "lgstd", "ltstd" and "lhstd".
        if (row.gForm)
            t.add (prefix + "gst" + suffix, concat (BwwGraceTable::plain ({ HG }), half));
        if (row.thumbForm)
            t.add (prefix + "tst" + suffix, concat (BwwGraceTable::plain ({ HA }), half));
        t.add (prefix + "hst" + suffix, half);
        if (count > 1)
            t.add (prefix + "st" + suffix, concat (BwwGraceTable::plain ({ row.l }), { half.begin(), half.end() - 2 }));
    }
    return t;
}

const BwwGraceTable& singleStrikes()
{
    static const BwwGraceTable table = strikes (1);
    return table;
}

const BwwGraceTable& doubleStrikes()
{
    using namespace BwwPitchLetters;
    static const BwwGraceTable table = []
    {
        auto t = strikes (2);
        t.add ("dbstf", BwwGraceTable::plain ({ F, HG, F }));
        t.add ("dbsthg", BwwGraceTable::plain ({ HG, HA, HG }));
        return t;
    }();
    return table;
}

const BwwGraceTable& tripleStrikes()
{
    static const BwwGraceTable table = strikes (3);
    return table;
}

const BwwGraceTable& taorluathsAndThrows()
{
    using namespace BwwPitchLetters;
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        t.add ("tar", BwwGraceTable::plain ({ LG, D, LG, E }));
        t.add ("tarb", BwwGraceTable::plain ({ LG, B, LG, E }));
        t.add ("htar", BwwGraceTable::plain ({ D, LG, E }));
        t.add ("bubly", BwwGraceTable::plain ({ LG, D, LG, C, LG }));
        t.add ("hbubly", BwwGraceTable::plain ({ D, LG, C, LG }));
        t.add ("brl", BwwGraceTable::plain ({ LG, LA, LG }));
        t.add ("abr", BwwGraceTable::plain ({ LA, LG, LA, LG }));
        t.add ("gbr", BwwGraceTable::plain ({ HG, LA, LG, LA, LG }));
        t.add ("tbr", BwwGraceTable::plain ({ HA, LA, LG, LA, LG }));
        t.add ("thrd", BwwGraceTable::plain ({ LG, D, C }));
        t.add ("hvthrd", BwwGraceTable::plain ({ LG, D, LG, C }));
        t.add ("htthrd", BwwGraceTable::plain ({ D, C }));
        t.add ("hhvthrd", BwwGraceTable::plain ({ D, LG, C }));

        struct PeleRow
        {
            const char* prefix;
            const char* name;
            int n, u, l;
        };
        const PeleRow peles[]
            = { { "", "la", LA, E, LG }, { "", "b", B, E, LG }, { "", "c", C, E, LG }, { "", "d", D, E, LG },
                { "l", "d", D, E, C },   { "", "e", E, F, LA }, { "", "f", F, HG, E } };
        for (auto& row : peles)
        {
            const std::string prefix = row.prefix, name = row.name;
            // Each pele is n, its upper u, n again, then l. "pelc" appends HG, C, E, C, LG, and
            // the D-to-C row gives "lpeld" as HG, D, E, D, C.
            const auto half = BwwGraceTable::plain ({ row.n, row.u, row.n, row.l });
            t.add (prefix + "pel" + name, concat (BwwGraceTable::plain ({ HG }), half));
            t.add (prefix + "tpel" + name, concat (BwwGraceTable::plain ({ HA }), half));
            t.add (prefix + "hpel" + name, half);
        }
        t.addAll ({ "tpelhg", "hpelhg" }, BwwGraceTable::plain ({ HA, F, HA, F, E }));
        return t;
    }();
    return table;
}

const BwwGraceTable& grips()
{
    using namespace BwwPitchLetters;
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        t.addAll ({ "grp", "pgrp" }, BwwGraceTable::plain ({ LG, D, LG }));
        t.add ("grpb", BwwGraceTable::plain ({ LG, B, LG }));
        t.add ("hgrp", BwwGraceTable::plain ({ D, LG }));
        t.add ("deda", BwwGraceTable::plain ({ LG, E, LG }));

        // The two thumb forms that break the pattern go first: a word keeps its first sequence.
        t.add ("tgrpd", BwwGraceTable::plain ({ HA, D, HA, D, LG }));
        // The row loop would make "tgrpd" HA, D, LG, D, LG and "tadeda" HA, D, LG, E, LG; those
        // later adds are ignored, so the sequences given here stay.
        t.add ("tadeda", BwwGraceTable::plain ({ HA, D, HA, E, LG }));

        struct GripRow
        {
            int n;
            Sequence tail;
            // An empty list adds no word, which is how the high G and high A rows leave out forms.
            std::vector<const char*> gForm, thumbForm, halfForm;
        };
        const auto dTail = BwwGraceTable::plain ({ LG, D, LG });
        const auto fTail = BwwGraceTable::plain ({ LG, F, LG });
        const GripRow rows[] = {
            { LA, dTail, { "ggrpla", "genbain" }, { "tgrpla", "tenbain" }, { "hgrpla", "enbain", "penbain" } },
            { B, dTail, { "ggrpb", "gotro" }, { "tgrpb", "totro" }, { "hgrpb", "otro", "potro" } },
            { C, dTail, { "ggrpc", "godro" }, { "tgrpc", "todro" }, { "hgrpc", "odro", "podro" } },
            { D, dTail, { "ggrpd" }, { "tgrpd" }, { "hgrpd" } },
            { D, BwwGraceTable::plain ({ LG, E, LG }), { "gadeda" }, { "tadeda" }, { "adeda", "padeda" } },
            { D, BwwGraceTable::plain ({ LG, B, LG }), { "ggrpdb" }, { "tgrpdb" }, { "hgrpdb" } },
            { E, dTail, { "ggrpe" }, { "tgrpe" }, { "hgrpe" } },
            { F, fTail, { "ggrpf" }, { "tgrpf" }, { "hgrpf" } },
            { HG, fTail, {}, { "tgrphg" }, {} },
            { HG, dTail, {}, {}, { "hgrphg" } },
            { HA, dTail, {}, {}, { "hgrpha" } },
        };
        for (auto& row : rows)
        {
            // Every form shares half, which is n followed by the row's tail. The c row makes
            // "ggrpc" and "godro" HG, C, LG, D, LG, and makes "hgrpc", "odro" and "podro" C, LG,
            // D, LG.
            const auto half = concat (BwwGraceTable::plain ({ row.n }), row.tail);
            t.addAll (row.gForm, concat (BwwGraceTable::plain ({ HG }), half));
            t.addAll (row.thumbForm, concat (BwwGraceTable::plain ({ HA }), half));
            t.addAll (row.halfForm, half);
        }
        return t;
    }();
    return table;
}

const BwwGraceTable& echoBeats()
{
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        // Each echo word is a single grace of two grace lengths on its note; "echoc" appends C for
        // 2.
        for (auto& n : everyNote)
            t.add (std::string ("echo") + n.name, { { n.pitch, 2.0f } });
        return t;
    }();
    return table;
}
} // namespace

// Each parse function builds its table on its first call, and returns false with the tune
// unchanged for any word outside that table.
bool BwwGraceWords::parseGracenote (TuneModel& tune, const juce::String& word)
{
    return gracenotes().apply (tune, word);
}

bool BwwGraceWords::parseTwoGracenotes (TuneModel& tune, const juce::String& word)
{
    return twoGracenotes().apply (tune, word);
}

bool BwwGraceWords::parseDoubling (TuneModel& tune, const juce::String& word)
{
    return doublings().apply (tune, word);
}

bool BwwGraceWords::parseSingleStrike (TuneModel& tune, const juce::String& word)
{
    return singleStrikes().apply (tune, word);
}

bool BwwGraceWords::parseDoubleStrike (TuneModel& tune, const juce::String& word)
{
    return doubleStrikes().apply (tune, word);
}

bool BwwGraceWords::parseTripleStrike (TuneModel& tune, const juce::String& word)
{
    return tripleStrikes().apply (tune, word);
}

bool BwwGraceWords::parseTaorluathAndThrows (TuneModel& tune, const juce::String& word)
{
    return taorluathsAndThrows().apply (tune, word);
}

bool BwwGraceWords::parseGrip (TuneModel& tune, const juce::String& word)
{
    return grips().apply (tune, word);
}

bool BwwGraceWords::parseEchoBeat (TuneModel& tune, const juce::String& word)
{
    return echoBeats().apply (tune, word);
}

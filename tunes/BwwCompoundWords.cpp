/*
 * Turns a compound embellishment word into notes appended to a TuneModel. Two constant tables,
 * each built once on first use, are consulted in turn. The first is a BwwGraceTable of ornament
 * words that only append grace notes. The second maps piobaireachd words to a Movement, which may
 * also shorten the preceding note, add a lead-in grace (fixed, or chosen from that note's pitch)
 * and close with a short melody note. parseComplexEmbellishment plays a Movement only for words
 * the grace table lacks.
 */
#include "tunes/BwwCompoundWords.h"

#include "tunes/BwwGraceTable.h"
#include "tunes/BwwPitchLetters.h"
#include "tunes/TuneModel.h"

#include <map>

namespace
{
BwwGraceTable::Sequence plain (std::initializer_list<int> pitches)
{
    return BwwGraceTable::plain (pitches);
}

const BwwGraceTable& ornaments()
{
    using namespace BwwPitchLetters;
    // The lambda runs once, on the first call; a function-local static is initialised only once
    // even when several threads arrive together, and afterwards the table is only read.
    static const BwwGraceTable table = []
    {
        BwwGraceTable t;
        // Every word in the list maps to the same sequence; for example "edre" appends E, LA, F,
        // LA, each one grace length long.
        t.addAll ({ "edre", "pedre", "edrela", "pedrela", "endari", "pendari" }, plain ({ E, LA, F, LA }));
        t.addAll ({ "edrelg", "pedrelg", "embari", "pembari" }, plain ({ E, LG, F, LG }));
        t.addAll ({ "edreb", "pedreb" }, plain ({ E, B, F, B }));
        t.addAll ({ "edrec", "pedrec" }, plain ({ E, C, F, C }));
        t.addAll ({ "edred", "pedred" }, plain ({ E, D, F, D }));
        t.add ("gedre", plain ({ HG, E, LA, F, LA }));
        t.add ("tedre", plain ({ HA, E, LA, F, LA }));
        t.add ("dre", plain ({ LA, F, LA }));
        t.addAll ({ "dare", "pdare", "chedare" }, plain ({ F, E, HG, E }));
        t.add ("gdare", plain ({ HG, F, E, HG, E }));
        t.add ("tdare", plain ({ HA, F, E, HG, E }));
        t.addAll ({ "chechere", "pchechere" }, plain ({ HG, E, HA, E }));
        t.add ("tchechere", plain ({ HA, HG, E, HA, E }));
        t.add ("hchechere", plain ({ E, HA, E }));
        t.addAll ({ "chedari", "pchedari" }, plain ({ F, E, HG, E, F, E }));
        t.addAll ({ "hedari", "phedari" }, plain ({ E, HG, E, F, E }));
        t.add ("hedale", plain ({ E, HG, E }));
        t.addAll ({ "dili", "pdili" }, plain ({ HA, HG }));
        // A Grace given with a second number lasts that many grace lengths: "tra" appends LG for
        // two lengths, then D and C for one each.
        t.addAll ({ "tra", "ptra", "tra8", "ptra8" }, { { LG, 2.0f }, { D }, { C } });
        t.addAll ({ "htra", "phtra" }, plain ({ D, C }));
        t.addAll ({ "darodo", "pdarodo" }, plain ({ LG, D, LG, C, LG }));
        t.addAll ({ "darodo16", "pdarodo16" }, { { LG, 2.0f }, { D }, { LG }, { C }, { LG, 2.0f } });
        t.addAll ({ "hdarodo", "phdarodo" }, plain ({ D, LG, C, LG }));
        t.addAll ({ "hiharin", "phiharin" }, { { D, 2.0f }, { LA }, { LG }, { LA }, { LG } });
        t.add ("rodin", plain ({ LG, B, LG }));
        // Not built with plain because the first grace is held for three grace lengths; "din"
        // below is a single LG of 1.5.
        t.add ("chelalho", { { F, 3.0f }, { D }, { E } });
        t.add ("din", { { LG, 1.5f } });

        t.addAll ({ "lem", "lembrea" }, plain ({ LG, D, LG }));
        t.addAll ({ "lemb", "lembbrea" }, plain ({ LG, B, LG }));
        t.addAll ({ "hlemla", "hlemlabrea", "phllabrea" }, plain ({ D, LA }));
        t.add ("hlemlg", plain ({ D, LG }));
        t.addAll ({ "tarbrea", "tarlg" }, plain ({ LG, D, LG, E }));
        t.addAll ({ "tarbbrea", "tarblg" }, plain ({ LG, B, LG, E }));
        t.addAll ({ "htarla", "htarlabrea" }, plain ({ D, LA, E }));
        t.addAll ({ "htarlg", "htarlgbrea" }, plain ({ D, LG, E }));
        t.addAll ({ "crunl", "crunlbrea" }, plain ({ LG, D, LG, E, LA, F, LA }));
        t.addAll ({ "crunlb", "crunlbbrea" }, plain ({ LG, B, LG, E, LA, F, LA }));
        t.addAll ({ "hcrunlla", "hcrunllabrea" }, plain ({ D, LA, E, LA, F, LA }));
        t.add ("hcrunlg", plain ({ D, LG, E, LA, F, LA }));
        t.add ("hcrunllg", plain ({ D, LG, E, LG, F, LG }));
        t.add ("crunllg", plain ({ LG, D, LG, E, LG, F, LG }));
        t.add ("tcrunblg", plain ({ LG, B, LG, E, LG, F, LG }));

        // The cadence words below hold their E or F grace for four grace lengths; "cadged" appends
        // HG (one length), E (four), then D (one).
        const BwwGraceTable::Grace longE { E, 4.0f }, longF { F, 4.0f };
        t.addAll ({ "cadged", "fcadged" }, { { HG }, longE, { D } });
        t.addAll ({ "cadge", "fcadge" }, { { HG }, longE });
        t.addAll ({ "caded", "fcaded" }, { longE, { D } });
        t.addAll ({ "cade", "fcade" }, { longE });
        t.addAll ({ "cadaed", "fcadaed" }, { { HA }, longE, { D } });
        t.addAll ({ "cadae", "fcadae" }, { { HA }, longE });
        t.addAll ({ "cadgf", "fcadgf" }, { { HG }, longF });
        t.addAll ({ "cadaf", "fcadaf" }, { { HA }, longF });
        return t;
    }();
    return table;
}

/** A piobaireachd word: the steps it takes around its grace notes. */
struct Movement
{
    // leadIn and closingNote are compared against these values, so a pitch code equal to 0 or -1
    // would be read as none or byPitch.
    static constexpr int byPitch = -1, none = 0;

    bool shorten; // the note before becomes 0.75 quarter notes
    int leadIn; // grace note put before that note: a pitch, byPitch or none
    BwwGraceTable::Sequence graces; // appended after it
    int closingNote; // melody note of 0.25 quarter notes appended last, or none
};

const std::map<juce::String, Movement>& movements()
{
    using namespace BwwPitchLetters;
    static const std::map<juce::String, Movement> table = []
    {
        const auto by = Movement::byPitch, no = Movement::none;
        const auto lem = plain ({ LG, D, LG }), lemB = plain ({ LG, B, LG });
        const auto tar = plain ({ LG, D, LG, E }), tarB = plain ({ LG, B, LG, E });
        const auto crunl = plain ({ LG, D, LG, E, LA, F, LA }), crunlB = plain ({ LG, B, LG, E, LA, F, LA });
        const auto halfCrunl = plain ({ D, LA, E, LA, F, LA });
        // Keys compare as juce::String, so lookup is exact and case-sensitive; each entry lists
        // shorten, leadIn, graces and closingNote in the order of Movement's fields.
        return std::map<juce::String, Movement> {
            { "pl", { true, by, lem, E } },
            { "plbrea", { false, by, lem, no } },
            { "plb", { true, HG, lemB, E } },
            { "phlla", { true, HG, plain ({ D, LA }), E } },
            { "pt", { true, by, tar, LA } },
            { "ptbrea", { false, by, tar, no } },
            { "ptb", { true, HG, tarB, LA } },
            { "ptbbrea", { false, HG, tarB, no } },
            { "phtla", { true, HG, plain ({ D, LA, E }), LA } },
            { "phtlabrea", { false, HG, plain ({ D, LA, E }), no } },
            { "ptlg", { true, HG, tar, LG } },
            { "ptblg", { true, HG, tarB, LG } },
            { "phptlg", { true, HG, plain ({ D, LG, E }), LG } },
            { "pc", { true, by, crunl, E } },
            { "pcbrea", { false, by, crunl, no } },
            { "pcb", { true, HG, crunlB, E } },
            { "pcbbrea", { false, HG, crunlB, no } },
            { "phcla", { true, HG, halfCrunl, E } },
            { "phclabrea", { false, HG, halfCrunl, no } },
            { "phclg", { true, HG, plain ({ D, LG, E, LG, F, LG }), E } },
            { "pclg", { true, HG, plain ({ LG, D, LG, E, LG, F, LG }), E } },
            { "pcblg", { true, HG, plain ({ LG, B, LG, E, LG, F, LG }), E } },
        };
    }();
    return table;
}

// The order of the steps matters: the shortening and the pitch test both act on the last note, so
// they run before any grace is added. Example "pt" after a low A: that note becomes 0.75, HG is
// added as the lead-in, then LG, D, LG, E, and last a melody LA of 0.25.
void play (TuneModel& tune, const Movement& movement)
{
    using namespace BwwPitchLetters;
    if (movement.shorten)
        tune.setLastDuration (0.75f);

    auto leadIn = movement.leadIn;
    if (leadIn == Movement::byPitch)
    {
        // Read after any accidental: a sharpened low A takes no lead-in.
        const auto& notes = tune.getNotes();
        // With no note yet, the comparison uses 0. Otherwise low A gets a high G lead-in, high G
        // gets a high A one, and every other pitch gets none.
        const auto last = notes.empty() ? 0 : notes.back().pitch;
        leadIn = last == LA ? HG : last == HG ? HA : Movement::none;
    }
    if (leadIn != Movement::none)
        tune.addNote (leadIn, -1.0f, true, true);

    BwwGraceTable::append (tune, movement.graces);

    if (movement.closingNote != Movement::none)
        tune.addNote (movement.closingNote, 0.25f, false);
}
} // namespace

bool BwwCompoundWords::parseComplexEmbellishment (TuneModel& tune, const juce::String& word)
{
    // The ornament table is asked first: a word it knows never reaches the Movement map, and a
    // miss there leaves the tune untouched.
    if (ornaments().apply (tune, word))
        return true;

    const auto& table = movements();
    auto found = table.find (word);
    // Returning false lets the reader offer the word to the next interpreter, with nothing
    // changed.
    if (found == table.end())
        return false;

    play (tune, found->second);
    return true;
}

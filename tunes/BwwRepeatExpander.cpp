#include "tunes/BwwRepeatExpander.h"

#include <algorithm>
#include <cstdint>

namespace
{
/** The note list while it is rearranged: the notes already placed, followed by
    the notes as read from `next` on. Every change a repeat makes lies at or
    behind the part it repeats, so the notes ahead are moved over only once. */
class Unfolding
{
public:
    explicit Unfolding (std::vector<TuneNote>& list)
        : placed (list)
    {
        pending.swap (list);
        placed.reserve (pending.size());
    }

    /** Places the notes not yet reached; the list is then whole again. */
    void finish() { reach (SIZE_MAX); }

    size_t size() const { return placed.size() + (pending.size() - next); }

    /** Copies positions from..to-1 so that the copy begins at position at. */
    size_t copy (size_t from, size_t to, size_t at)
    {
        at = std::min (at, size());
        reach (std::max (to, at));
        to = std::min (to, placed.size());
        if (from >= to)
            return 0;

        const std::vector<TuneNote> part (placed.begin() + (std::ptrdiff_t)from, placed.begin() + (std::ptrdiff_t)to);
        placed.insert (placed.begin() + (std::ptrdiff_t)at, part.begin(), part.end());
        return part.size();
    }

    /** Removes up to count notes at position at; answers how many it removed. */
    size_t remove (size_t at, size_t count)
    {
        reach (at + count);
        if (at >= placed.size())
            return 0;

        count = std::min (count, placed.size() - at);
        placed.erase (placed.begin() + (std::ptrdiff_t)at, placed.begin() + (std::ptrdiff_t) (at + count));
        return count;
    }

private:
    void reach (size_t position)
    {
        while (placed.size() < position && next < pending.size())
            placed.push_back (pending[next++]);
    }

    std::vector<TuneNote>& placed;
    std::vector<TuneNote> pending;
    size_t next = 0;
};

bool kindsBefore (const std::vector<TuneMark>& marks, size_t m, std::initializer_list<int> kinds)
{
    if (m < kinds.size())
        return false;

    auto i = m - kinds.size();
    for (auto kind : kinds)
        if (marks[i++].kind != kind)
            return false;
    return true;
}
} // namespace

void BwwRepeatExpander::expand (std::vector<TuneNote>& notes, const std::vector<TuneMark>& marks)
{
    using K = TuneMark::Kind;
    Unfolding list (notes);
    long long shift = 0;
    auto at = [&] (size_t mark, long long offset)
    { return static_cast<size_t> (std::max (0LL, marks[mark].noteIndex + offset)); };

    for (size_t m = 1; m < marks.size(); ++m)
    {
        if (marks[m].kind != K::repeatEnd)
            continue;

        if (kindsBefore (marks, m, { K::repeatStart }))
        {
            shift += (long long)list.copy (at (m - 1, shift), at (m, shift), at (m, shift));
        }
        else if (kindsBefore (marks, m, { K::repeatStart, K::firstEnding, K::endingEnd }))
        {
            shift += (long long)list.copy (at (m - 3, shift), at (m - 2, shift), at (m, shift));
        }
        else if (kindsBefore (marks, m,
                              { K::repeatStart, K::firstEnding, K::endingEnd, K::secondEnding, K::endingEnd }))
        {
            // Part, first ending, second ending are copied whole; then the copy loses the
            // first ending and the first pass the second, as many notes as each ending holds.
            const auto shiftBefore = shift;
            const auto copyStart = at (m, shift);
            shift += (long long)list.copy (at (m - 5, shift), at (m, shift), copyStart);

            const auto partLength = (size_t)(marks[m - 4].noteIndex - marks[m - 5].noteIndex);
            const auto firstEnding = (size_t)(marks[m - 3].noteIndex - marks[m - 4].noteIndex);
            const auto secondEnding = (size_t)(marks[m - 1].noteIndex - marks[m - 2].noteIndex);
            shift -= (long long)list.remove (copyStart + partLength, firstEnding);
            shift -= (long long)list.remove (at (m - 3, shiftBefore), secondEnding);
        }
    }
    list.finish();
}

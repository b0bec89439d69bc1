// The one call through which screens choose a file, answered by a script as
// a screen's test answers it.

#include "GuiFixtures.h"

#include "ui/FileChoice.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
// FileChoice::Script answerers stack: while the inner choosing script lives it answers
// FileChoice::choose and is handed the very screen passed in, and once its scope ends the outer
// cancelling script answers again. The asked list records which script saw each request, in order.
TEST (FileChoice, AScriptAnswersInPlaceOfTheDialog)
{
    GuiModel model;
    juce::Component screen;
    FileChoice::Request request;
    request.titleLabel = "_import_preset";

    std::vector<juce::String> asked;
    // Returns an empty optional, which choose passes on as std::nullopt, the cancelled answer.
    FileChoice::Script cancelling (
        [&] (juce::Component&, const FileChoice::Request& r)
        {
            asked.push_back ("cancel " + r.titleLabel);
            return std::optional<juce::File>();
        });
    {
        // Made inside its own block so that its destructor runs before the second choose, handing
        // answers back to the cancelling script.
        FileChoice::Script choosing (
            [&] (juce::Component& s, const FileChoice::Request& r)
            {
                asked.push_back ("choose " + r.titleLabel);
                EXPECT_EQ (&s, &screen);
                return std::optional<juce::File> (juce::File ("/tmp/chosen.PST"));
            });
        EXPECT_EQ (FileChoice::choose (screen, request), std::optional<juce::File> (juce::File ("/tmp/chosen.PST")));
    }
    EXPECT_EQ (FileChoice::choose (screen, request), std::nullopt) << "the earlier script answers again";
    EXPECT_EQ (juce::StringArray (asked.data(), (int)asked.size()).joinIntoString (", "),
               "choose _import_preset, cancel _import_preset");
}
} // namespace cornavox::test

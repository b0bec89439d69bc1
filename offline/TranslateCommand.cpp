#include "offline/OfflineCommand.h"
#include "params/Translation.h"

#include <iostream>

namespace
{
/** Prints one line per label: the label, then its text in every dictionary
    language in loading order (English, French, Spanish), tab-separated,
    exactly as Translation::translate gives them, each shown as a text
    kept as it stands (a label that no dictionary holds is the argument). */
int translateLabels (const offline::Arguments& args)
{
    const auto& labels = args.operands();

    Translation::acquire();
    auto* translation = Translation::getInstance();

    std::vector<juce::StringArray> rows (static_cast<size_t> (labels.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].add (labels[static_cast<int> (i)]);

    for (auto& language : translation->getLanguages())
    {
        translation->setLanguage (language);
        for (auto& row : rows)
            row.add (Translation::translate (row[0]));
    }
    Translation::release();

    for (auto& row : rows)
    {
        for (auto& text : row)
            text = offline::shown (text);
        std::cout << row.joinIntoString ("\t") << '\n';
    }
    return 0;
}

const OfflineCommand::Registration translateRegistration ({ "translate",
                                                            "LABEL...",
                                                            {},
                                                            "prints each label's English, French and Spanish "
                                                            "texts, tab-separated",
                                                            translateLabels });
} // namespace

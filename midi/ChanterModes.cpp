#include "midi/ChanterModes.h"

#include "CoreResources.h"

ChanterModes::ChanterModes()
{
    modes.push_back (std::make_unique<Transposer>());

    int size = 0;
    auto* data = CoreResources::getNamedResource ("chanter_modes_xml", size);
    jassert (data != nullptr);
    auto document = juce::parseXML (juce::String::fromUTF8 (data, size));
    jassert (document != nullptr);

    if (document == nullptr)
        return;

    for (auto* element : document->getChildIterator())
    {
        if (element->isTextElement())
            continue;

        auto mode = std::make_unique<Transposer>();
        mode->loadFromXml (*element);

        if (mode->getId() == -1)
            neutralIndex = (int)modes.size();

        modes.push_back (std::move (mode));
    }
}

int ChanterModes::indexOfId (int id) const noexcept
{
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i]->getId() == id)
            return (int)i;

    return -1;
}

// The strict XML reader every document of ours goes through (configuration,
// preferences, preset lists, chanter definitions): any bytes give an element
// or a reason, never a crash, and a document it accepts survives being written
// and read again.

#include "FuzzSupport.h"
#include "platform/XmlFiles.h"

namespace
{
void readAttributes (const juce::XmlElement& element, int depth)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        XmlFiles::readIntAttribute (element, name, 0);
        XmlFiles::readNumberAttribute (element, name, 0.0);
        XmlFiles::readFlagAttribute (element, name, false);
    }
    if (depth < 8)
        for (auto* child : element.getChildIterator())
            readAttributes (*child, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Message error;
    auto root = XmlFiles::parse (data, size, error);
    cornavox::fuzz::require ((root == nullptr) != error.isEmpty(), "a refusal comes with a reason, a success without");
    if (root == nullptr)
        return 0;

    readAttributes (*root, 0);
    cornavox::fuzz::requireReadable (XmlFiles::toDocumentBytes (*root), "a document the reader accepted");
    return 0;
}

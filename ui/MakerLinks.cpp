/*
 * Reads the three addresses from the MAKER_LINKS element's attributes. All addresses are empty
 * when the resource is absent, the text does not parse, or the root tag differs.
 */
#include "ui/MakerLinks.h"

#include <CoreResources.h>

MakerLinks MakerLinks::parse (const juce::String& xmlText)
{
    MakerLinks links;
    auto document = juce::parseXML (xmlText);
    if (document == nullptr || !document->hasTagName ("MAKER_LINKS"))
        return links;
    links.supportMail = document->getStringAttribute ("support_mail").trim();
    links.socialPage = document->getStringAttribute ("social_page").trim();
    links.webSite = document->getStringAttribute ("web_site").trim();
    return links;
}

MakerLinks MakerLinks::fromResource()
{
    int size = 0;
    auto* data = CoreResources::getNamedResource ("maker_links_xml", size);
    // getNamedResource sets size; a null pointer yields empty links.
    return data != nullptr ? parse (juce::String::fromUTF8 (data, size)) : MakerLinks();
}

#pragma once

#include <juce_core/juce_core.h>

/** The maker's addresses that the preferences screen opens, read from the
    embedded resource "maker_links.xml". An empty address has no button to
    open it: the screen shows that button disabled. */
struct MakerLinks
{
    juce::String supportMail; ///< an e-mail address, opened as "mailto:" and it
    juce::String socialPage; ///< an "https:" address
    juce::String webSite; ///< an "https:" address, also the link's text

    /** "mailto:" followed by the support address; empty without one. */
    juce::String supportMailLink() const { return supportMail.isEmpty() ? juce::String() : "mailto:" + supportMail; }

    /** The addresses of a MAKER_LINKS document (attributes support_mail,
        social_page, web_site, each trimmed); all empty for anything else. */
    static MakerLinks parse (const juce::String& xmlText);

    /** The addresses this build carries. */
    static MakerLinks fromResource();
};

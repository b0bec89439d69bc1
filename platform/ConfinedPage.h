#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <functional>

/** A page of the library folder as the web browser is given it: confined to
    itself, so that showing it loads nothing from the network and no file but
    the page and the style sheets it links from its own folder.

    The browser (WebKit, run by the framework with its default settings:
    scripts on, every kind of subresource allowed) is handed not the page but
    a document made from it here:
    - first, a Content-Security-Policy that lets the document use its own
      style elements and style attributes and pictures written into it as
      "data:" addresses, and nothing else: no script runs, and no style sheet,
      picture, frame, font, media, object or connection is fetched from any
      address, "file:" ones included; forms send nothing and no base address
      can be set;
    - a style sheet the page links from its own folder (a plain relative path
      ending in ".css", read as the library's files are read: see
      LibraryScan::readFile) written into the document as a style element,
      where the page had its link;
    - what the policy does not govern taken out: every other link element
      (name look-ups ahead of time, pre-connections, icons), base, frame,
      iframe, object, embed and applet elements, and the attributes ping,
      srcdoc, charset, http-equiv (a refresh) and manifest;
    - what would open a list or a window of its own over the page (a list
      holds the display's pointer and keyboard until it closes, which a page
      process that stops answering never does): select elements (their
      options' text stays, as text), input elements of a type the browser
      gives a picker or chooser (colour, date and time, file), and the
      attributes list (suggestions from a datalist) and results (a search
      field's recent searches);
    - the text as UTF-8 with a byte-order mark, so that the browser reads the
      document exactly as it was written here: a page that is not UTF-8 is
      read as UTF-16 when it starts with that byte-order mark, else as
      Windows-1252 (what the browser assumes of a page that does not say).

    Every '<' of the document that could open a tag, wherever the browser's
    parser might stand when it meets it (in text, a comment, a style or script
    element, an attribute value), opens one that has been judged here: any
    other is written as "&lt;" (or "\3c " in a style sheet), so the browser can
    never find an element that was not checked. Leaving a page the browser
    reads as the page would have read is the browser's part: following a link,
    a refresh, or a form is refused by the page view.
*/
struct ConfinedPage
{
    /** Largest page read, and largest style sheet; all the style sheets of a
        page together get as much again. */
    static constexpr juce::int64 maximumBytes = 1024 * 1024;

    /** What the document may load, first in every document made here. */
    static const char* const contentSecurityPolicy;

    /** Reads the style sheet at path (relative to the page's folder, '/'
        between folders) into css; false when it is not to be used. */
    using StylesheetReader = std::function<bool (const juce::String& path, juce::MemoryBlock& css)>;

    /** CT: the document to show for the page held in html (any bytes). */
    static juce::MemoryBlock confine (const void* html, size_t size, const StylesheetReader& readStylesheet);

    /** CT: the document to show for page, a file of the library folder
        library, and its style sheets, each read through LibraryScan::readFile
        at most maximumBytes long (a refusal warns as the library's scans do).
        Fails, document empty, when the page cannot be read. */
    static Status read (const juce::File& page, const juce::File& library, juce::MemoryBlock& document);
};

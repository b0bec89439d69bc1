/*
 * Checks how the configuration file is written and read through VornParameterManager and
 * ConfigFile. It covers the exact bytes of a saved file, extra sections registered by other code,
 * how each attribute maps to the global parameters, and how bad or blocked files are handled. Each
 * test builds a FreshModel, from given file bytes or none, then inspects the parameters, the
 * recorded alerts and the file. Reading leaves the file as it was; a save happens when asked for
 * or when the model is released. Saves asked for off the message thread run there, coalesced into
 * one.
 */
#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "platform/DeferredWork.h"
#include "platform/XmlFiles.h"
#include "support/ParameterProbes.h"

#include <thread>

namespace cornavox::test
{

namespace
{
template <typename ParameterType> ParameterType& global (const char* key)
{
    return VornParameterManager::requireGlobalParameter<ParameterType> (key);
}

juce::MemoryBlock bytesOf (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

/** Bytes as text, so that empty files compare too. */
std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // An empty block gives an empty string without its data pointer being read.
    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

juce::File unreadableCopy()
{
    // A file that could not be read is kept here, beside the configuration file.
    return ConfigFile::getFile().getSiblingFile ("vorn_config.unreadable.xml");
}
} // namespace

TEST (ConfigFile, WritesTheGoldenBytes)
{
    FreshModel fresh;
    global<VornEnumParameter> ("NOTATION").selectId (2, true);
    // List ids are saved one lower: NOTATION id 2 is written as notation="1" and AUDIO_OUTPUT_TYPE
    // id 3 as audioChannelSplit="2".
    global<VornEnumParameter> ("AUDIO_OUTPUT_TYPE").selectId (3, true);
    global<VornBoolParameter> ("TOUCH_SCREEN").setValue (true, true);
    global<VornBoolParameter> ("DRONE_AUTO_ON_OFF").setValue (false, true);
    global<VornDoubleParameter> ("HINT_NUMBER").setValue (4.0, true);
    Translation::getInstance()->setLanguage (juce::String::fromUTF8 ("français"));

    VornParameterManager::saveConfig();
    // An empty last error means the save succeeded.
    EXPECT_EQ (ConfigFile::getLastError().inEnglish(), "");

    // The writer uses CRLF line ends, wraps long attribute lists with an aligned indent, writes
    // version 3 and writes ç as &#231;.
    std::string golden = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "\r\n"
                         "<VORN_CONFIG source=\"pc_mac\" notation=\"1\" droneOnOff=\"0\" audioChannelSplit=\"2\"\r\n"
                         "             touchScreen=\"1\" version=\"3\" hint_number=\"4\">\r\n"
                         "  <LANGUAGE language=\"fran&#231;ais\"/>\r\n"
                         "</VORN_CONFIG>\r\n";
    // The saved bytes end with a zero byte, so the expected text does too.
    golden.push_back ('\0');
    EXPECT_EQ (fileBytes (ConfigFile::getFile()), golden);
}

TEST (ConfigFile, SectionsAreWrittenBeforeLanguageAndReadAfterTheAttributes)
{
    juce::StringArray seen;
    // The section's writer adds a MIDI child. Its reader records the tag it got, that tag's
    // transpose, and TOUCH_SCREEN at that moment.
    ConfigFile::addSection (
        { "MIDI", [] (juce::XmlElement& root) { root.createNewChildElement ("MIDI")->setAttribute ("transpose", 2); },
          [&seen] (const juce::XmlElement& element)
          {
              seen.add (element.getTagName() + " " + element.getStringAttribute ("transpose") + " "
                        + global<VornBoolParameter> ("TOUCH_SCREEN").getValueText());
          } });
    {
        auto file
            = bytesOf ("<VORN_CONFIG touchScreen=\"1\"><midi transpose=\"5\"/><MIDI transpose=\"6\"/></VORN_CONFIG>");
        FreshModel fresh (&file);
        // Only the first child matching MIDI in any case is read, here the lowercase one.
        // touchScreen is already 1, so sections are read after the attributes.
        EXPECT_EQ (seen, juce::StringArray ("midi 5 1"));

        auto configuration = ConfigFile::createConfiguration();
        // When writing, the section's element comes before LANGUAGE.
        ASSERT_EQ (configuration->getNumChildElements(), 2);
        EXPECT_EQ (configuration->getChildElement (0)->getTagName(), "MIDI");
        EXPECT_EQ (configuration->getChildElement (1)->getTagName(), "LANGUAGE");
    }
    // Removes the section so that later tests do not see it.
    ConfigFile::removeSection ("MIDI");
    EXPECT_EQ (ConfigFile::createConfiguration(), nullptr); // no model, nothing to write
}

TEST (ConfigFile, ReadsEachAttributeQuietly)
{
    struct Case
    {
        const char* name;
        const char* xml;
        double hint;
        bool touch, drones;
        int notationId, outputId;
        bool needInit;
        const char* language;
        const char* nameOf60;
    };
    // 7.6 becomes 7, and " yes" and "true" read as true. notation 5 and audioChannelSplit 9 select
    // no item (-1), hint 5000 is held at 1000, and numbers beyond int leave the values unchanged.
    // NEED_INIT is false only in the cases with version 3.
    const Case cases[] = {
        { "everything set",
          "<VORN_CONFIG source=\"pc_mac\" notation=\"1\" droneOnOff=\"1\" audioChannelSplit=\"2\" touchScreen=\"1\" "
          "version=\"3\" hint_number=\"4\"><LANGUAGE language=\"español\"/></VORN_CONFIG>",
          4, true, true, 2, 3, false, "español", "Do3" },
        { "version 2 and nothing else", "<VORN_CONFIG version=\"2\"/>", 0, false, false, 1, 1, true, "english", "C3" },
        { "another root, a fraction, loose booleans",
          "<OTHER hint_number=\"7.6\" touchScreen=\" yes\" droneOnOff=\"true\" version=\"3\"/>", 7, true, true, 1, 1,
          false, "english", "C3" },
        { "choices outside the lists",
          "<VORN_CONFIG notation=\"5\" audioChannelSplit=\"9\" touchScreen=\"0\" hint_number=\"5000\"/>", 1000, false,
          false, -1, -1, true, "english", "C3" },
        { "numbers too large for an int leave the values",
          "<VORN_CONFIG notation=\"99999999999\" audioChannelSplit=\"-99999999999\" "
          "hint_number=\"99999999999999999999\" version=\"99999999999\"/>",
          1, false, false, 1, 1, true, "english", "C3" },
        { "the ends of int", "<VORN_CONFIG notation=\"2147483647\" audioChannelSplit=\"-2147483648\"/>", 0, false,
          false, -1, -1, true, "english", "C3" },
        { "language tag in any case", "<VORN_CONFIG><Language language=\"français\"/></VORN_CONFIG>", 0, false, false,
          1, 1, true, "français", "C3" },
        { "unknown language", "<VORN_CONFIG><LANGUAGE language=\"klingon\"/></VORN_CONFIG>", 0, false, false, 1, 1,
          true, "english", "C3" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = bytesOf (c.xml);
        FreshModel fresh (&bytes);
        // Messages posted while loading are delivered before the checks.
        deliverPostedMessages();

        EXPECT_EQ (global<VornDoubleParameter> ("HINT_NUMBER").getValue(), c.hint);
        EXPECT_EQ (global<VornBoolParameter> ("TOUCH_SCREEN").getValue(), c.touch);
        EXPECT_EQ (global<VornBoolParameter> ("DRONE_AUTO_ON_OFF").getValue(), c.drones);
        EXPECT_EQ (global<VornEnumParameter> ("NOTATION").getSelectedId(), c.notationId);
        EXPECT_EQ (global<VornEnumParameter> ("AUDIO_OUTPUT_TYPE").getSelectedId(), c.outputId);
        EXPECT_EQ (global<VornBoolParameter> ("NEED_INIT").getValue(), c.needInit);
        auto language = juce::String::fromUTF8 (c.language);
        EXPECT_EQ (Translation::getInstance()->getCurrentLanguage(), language);
        // The LANGUAGE list id is the language's position in the list plus 1.
        EXPECT_EQ (global<VornEnumParameter> ("LANGUAGE").getSelectedId(),
                   Translation::getInstance()->getLanguages().indexOf (language) + 1);
        // notation 1 (id 2) names 60 Do3, while the default id 1 names it C3.
        EXPECT_EQ (NotationManager::getNoteName (60), c.nameOf60);
        EXPECT_EQ (ConfigFile::getLastError().inEnglish(), "");

        // Reading called no owner, so the file is as it was.
        EXPECT_EQ (fileBytes (ConfigFile::getFile()), std::string (c.xml));
    }
}

TEST (ConfigFile, BadFilesLeaveTheDefaultsAndAreKept)
{
    std::string oversized ("<VORN_CONFIG hint_number=\"4\" version=\"3\">");
    // Over 1100 KiB of spaces inside an otherwise valid element.
    oversized += std::string (1100 * 1024, ' ') + "</VORN_CONFIG>";

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The zero-byte and binary cases give explicit lengths so that the strings keep their embedded
    // zero bytes.
    const Case cases[] = {
        { "malformed", "<VORN_CONFIG hint_number=\"4\" version=\"3\"" },
        { "empty", "" },
        { "only zero bytes", std::string (4, '\0') },
        { "cut short",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VORN_CONFIG hint_number=\"4\" version=\"3\">\r\n"
          "  <LANGUAGE language=\"espa" },
        { "unclosed root", "<VORN_CONFIG hint_number=\"4\" version=\"3\">\r\n  <LANGUAGE language=\"español\"/>\r\n" },
        { "not UTF-8",
          "<VORN_CONFIG hint_number=\"4\" version=\"3\"><LANGUAGE language=\"fran\xE7"
          "ais\"/></VORN_CONFIG>" },
        { "zero byte inside", std::string ("<VORN_CONFIG hint_number=\"4\"\0 version=\"3\"/>", 41) },
        { "binary", std::string ("\xFF\xFE<\0V\0", 6) },
        { "oversized", oversized },
        { "a closing tag that is not its element's",
          "<VORN_CONFIG hint_number=\"4\" version=\"3\"><LANGUAGE language=\"english\"></NOTATION></VORN_CONFIG>" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = bytesOf (c.bytes);
        RecordedAlerts alerts;
        FreshModel fresh (&bytes);
        // Each case raises exactly one alert, and its text names the file's path.
        ASSERT_EQ (alerts.titles, juce::StringArray ("Configuration not read"));
        EXPECT_TRUE (alerts.texts[0].contains (ConfigFile::getFile().getFullPathName())) << alerts.texts[0];

        // Defaults apply: hint 1, NEED_INIT set, language english.
        EXPECT_EQ (global<VornDoubleParameter> ("HINT_NUMBER").getValue(), 1.0);
        EXPECT_TRUE (global<VornBoolParameter> ("NEED_INIT").getValue());
        EXPECT_EQ (Translation::getInstance()->getCurrentLanguage(), "english");
        EXPECT_NE (ConfigFile::getLastError().inEnglish(), "");
        EXPECT_EQ (fileBytes (ConfigFile::getFile()), c.bytes); // reading never writes

        fresh.model.reset(); // the last release writes the configuration
        // The unreadable bytes are copied beside the file before it is replaced.
        EXPECT_EQ (fileBytes (unreadableCopy()), c.bytes);
        Message error;
        auto written = XmlFiles::read (ConfigFile::getFile(), error);
        ASSERT_NE (written, nullptr);
        // The replacement file reads back as XML with version 3.
        EXPECT_EQ (written->getIntAttribute ("version"), 3);
    }
}

TEST (ConfigFile, AFolderInPlaceOfTheFileIsLeftAlone)
{
    // Starts with no configuration, so a folder can take the file's place.
    FreshModel::clearConfiguration();
    auto folder = ConfigFile::getFile();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("keep.txt").replaceWithText ("mine"));
    // Alerts are recorded through the whole model lifetime, including the save at its end.
    RecordedAlerts alerts;
    {
        ApplicationModel model;
        EXPECT_TRUE (global<VornBoolParameter> ("NEED_INIT").getValue());
        VornParameterManager::saveConfig();
        // The save fails, and the error says the path is a folder.
        EXPECT_TRUE (ConfigFile::getLastError().inEnglish().contains ("folder"));
        VornParameterManager::saveConfig();
    }
    // Read, then saved three times (the last by the model's end): the failure is shown once.
    EXPECT_EQ (alerts.titles, juce::StringArray ({ "Configuration not read", "Configuration not saved" }));
    EXPECT_TRUE (alerts.texts[1].contains (folder.getFullPathName())) << alerts.texts[1];
    // The folder and the file inside it are left as they were.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getChildFile ("keep.txt").loadFileAsString(), "mine");
    folder.getChildFile ("keep.txt").deleteFile();
    folder.deleteFile();
}

TEST (ConfigFile, SavesAskedOffTheMessageThreadHappenThereOnce)
{
    FreshModel fresh;
    auto& touch = global<VornBoolParameter> ("TOUCH_SCREEN");

    std::thread audio (
        [&]
        {
            touch.setValue (true, false); // the shared manager asks for a save here
            for (int i = 0; i < 10; ++i)
                VornParameterManager::saveConfig();
        });
    audio.join();
    // Nothing is written while only the other thread has run.
    EXPECT_FALSE (ConfigFile::getFile().exists());

    // The save runs once the message thread handles the pending request.
    pumpMessagesUntil ([] { return ConfigFile::getFile().existsAsFile(); });
    ASSERT_TRUE (ConfigFile::getFile().existsAsFile());
    EXPECT_TRUE (ConfigFile::getFile().loadFileAsString().contains ("touchScreen=\"1\""));

    // Coalesced: nothing more is written once the pending request ran.
    ConfigFile::getFile().deleteFile();
    // Three poll periods pass with no new write, so all the requests ran as one save.
    pumpMessages (3 * DeferredWork::pollMilliseconds);
    EXPECT_FALSE (ConfigFile::getFile().exists());
}

TEST (ConfigFile, NotationChoiceWritesTheFile)
{
    FreshModel fresh;
    ListenerProbe notationListener (*NotationManager::getInstance());
    // Choosing notation id 3 on the message thread saves at once, as notation="2", and
    // NotationManager's listener hears of it once.
    global<VornEnumParameter> ("NOTATION").selectId (3, false);
    ASSERT_TRUE (ConfigFile::getFile().existsAsFile());
    EXPECT_TRUE (ConfigFile::getFile().loadFileAsString().contains ("notation=\"2\""));
    EXPECT_EQ (notationListener.delivered(), 1);
}
} // namespace cornavox::test

#pragma once

#include "effects/EffectConfig.h"
#include "base/Message.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornParameterOwner.h"
#include "params/VornStringEnumParameter.h"

#include <initializer_list>
#include <vector>

/** The interface the engine drives every effect through: preparation for the
    device, one call per audio block, reset and loading when a preset is
    applied, saving when a preset is stored.

    Each effect owns its parameters of the engine's manager and reacts to them
    in parameterChanged; every reaction marks the current preset as modified.
*/
class VornGenericEffect : public VornParameterOwner
{
public:
    /** CT: finds "PRESET_MODIFIED" in the engine's manager. */
    explicit VornGenericEffect (VornParameterManager& manager,
                                double initialSampleRate = EffectConfig::defaultSampleRate);
    ~VornGenericEffect() override = default;

    /** RT: processes count samples of both channels in place; any count (longer
        blocks are worked in pieces). Returns at once while the effect is off. */
    virtual void process (float* left, float* right, int count) noexcept = 0;

    /** RT: whether the effect still holds sound it has yet to give out (an
        echo in its line, a reverb tail), at EffectConfig::silentLevel or
        above: while one does, what the engine hears now may not be the end
        of it. Never while the effect is off. Cheap, and allocates nothing;
        an effect whose memory gives out all it holds within the block it
        was given in says false. */
    virtual bool holdsSound() noexcept { return false; }

    /** OFF: the device's sample rate (Hz). Effects with delay lines reallocate
        and clear them. */
    virtual void prepare (double sampleRate);

    /** OFF: the expected number of samples per block. */
    virtual void setBlockSize (int blockSize);

    /** CT: applies element when its tag is this effect's own, else nothing.
        presetVersion is the preset's "VERSION" (2 when absent). */
    virtual void loadFromXml (const juce::XmlElement& element, int presetVersion) = 0;

    /** CT: appends this effect's element as the last child of parent. */
    virtual void saveToXml (juce::XmlElement& parent) const = 0;

    /** CT: the state an effect takes before a preset is applied; the reverbs
        and the equalisers keep theirs. */
    virtual void resetToDefaults() { }

    /** CT: why element, when it is this effect's own, cannot be loaded as it
        stands, or empty (also for another effect's element): one of its number
        attributes is not wholly a number or lies outside the range of the
        parameter it sets, or a list id lies beyond int, named after the tag
        (`DELAY TIME "9" is not a number from 0 to 2`). Every number the
        element holds is checked, those a named preset passes over too. An id
        its list does not hold is no reason: it selects nothing. */
    Message refusalOf (const juce::XmlElement& element) const;

    /** The rate given to the last prepare (Hz). */
    double getSampleRate() const noexcept { return sampleRate; }

    /** The block size given to the last setBlockSize; 0 before. */
    int getBlockSize() const noexcept { return blockSize; }

    /** The id of the custom setting in every effect preset list. */
    static constexpr int customItem = 4;

protected:
    /** CT: the parameter of key as ParameterType, with this effect as its owner. */
    template <typename ParameterType> ParameterType& claim (const juce::String& key)
    {
        auto& parameter = manager.requireParameter<ParameterType> (key);
        parameter.setOwner (this);
        return parameter;
    }

    /** ANY: "PRESET_MODIFIED" true, with its owner told. */
    void markPresetModified();

    /** A value snapped to the parameter's interval and clamped to its range. */
    static void setQuantised (VornDoubleParameter& parameter, double value, bool quiet)
    {
        parameter.setValueQuantised (value, quiet);
    }

    /** The parameter's default value, snapped and clamped, set quietly. */
    static void restoreDefault (VornDoubleParameter& parameter)
    {
        parameter.setValueQuantised (parameter.getDefaultValue(), true);
    }

    /** A number attribute of the effect's preset element and the parameter it
        sets; with singlePrecision the value passes through float on its way,
        as such elements have always been read. */
    struct NumberAttribute
    {
        const char* name;
        VornDoubleParameter* parameter;
        bool singlePrecision = false;
    };

    /** A list id attribute of the element and the list it selects in. */
    struct ListAttribute
    {
        const char* name;
        VornStringEnumParameter* list;
    };

    /** CT (constructors): the effect's preset element: its tag and the
        attributes holding numbers, each listed once, for reading and for
        checking (refusalOf). */
    void describeElement (const char* tag, std::initializer_list<NumberAttribute> numbers,
                          std::initializer_list<ListAttribute> lists);

    /** Whether element is the effect's own (its tag, exactly). */
    bool isOwnElement (const juce::XmlElement& element) const { return element.getTagName() == elementTag; }

    /** CT: a new element of the effect's tag, the last child of parent. */
    juce::XmlElement& createOwnElement (juce::XmlElement& parent) const
    {
        return *parent.createNewChildElement (elementTag);
    }

    /** The listed number attribute called name as the effect reads it, not yet
        snapped: its parameter's default when absent (or not a number). */
    double numberOf (const juce::XmlElement& element, const char* name) const;

    /** numberOf set quietly into its parameter, snapped to its interval. */
    void readQuantised (const juce::XmlElement& element, const char* name) const;

    /** A boolean attribute (defaultValue when absent) set quietly. */
    static void readFlag (const juce::XmlElement& element, const char* attribute, VornBoolParameter& parameter,
                          bool defaultValue);

    /** The id in the listed list attribute called name (defaultValue when
        absent) selected in its list; an id the list does not hold, or beyond
        int, selects nothing. */
    void readSelection (const juce::XmlElement& element, const char* name, int defaultValue, bool quiet) const;

    /** Decimal text with up to 20 significant digits. */
    static void writeNumber (juce::XmlElement& element, const char* attribute, double value);

    /** 0 or 1. */
    static void writeFlag (juce::XmlElement& element, const char* attribute, bool value);

    /** Sets the hidden flag of every parameter given. */
    static void setHidden (std::initializer_list<VornParameter*> parameters, bool hidden);

    /** CT: a preset list of named items 1, 2, ... with these labels, then the
        custom item 4 "_custom", which is selected quietly. */
    static void fillPresetList (VornStringEnumParameter& list, std::initializer_list<const char*> namedLabels);

    /** The named presets 1 to 3 of an effect: the details are hidden unless the
        custom item is selected; a named item sets each target to its row's
        value (snapped and clamped), quietly or with the owner told. */
    template <size_t numTargets>
    static void applyNamedPreset (int selected, std::initializer_list<VornParameter*> details,
                                  VornDoubleParameter* const (&targets)[numTargets],
                                  const double (&rows)[3][numTargets], bool quiet)
    {
        setHidden (details, selected != customItem);
        if (selected >= 1 && selected <= 3)
            for (size_t k = 0; k < numTargets; ++k)
                setQuantised (*targets[k], rows[selected - 1][k], quiet);
    }

    VornParameterManager& manager;

private:
    const NumberAttribute* findNumber (const char* name) const;

    VornBoolParameter& presetModified;
    juce::String elementTag;
    std::vector<NumberAttribute> numberAttributes;
    std::vector<ListAttribute> listAttributes;
    double sampleRate;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (VornGenericEffect)
};

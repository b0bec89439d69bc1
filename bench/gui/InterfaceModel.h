#pragma once

// What the interface benchmarks share: the application-wide model and the
// look-and-feel up as the application has them, in a program-files folder of
// the benchmark's own.

#include "BenchSupport.h"
#include "params/ApplicationModel.h"
#include "ui/VornLookAndFeel.h"

#include <memory>

namespace bench
{
struct InterfaceModel
{
    InterfaceModel()
    {
        model = std::make_unique<ApplicationModel>();
        VornLookAndFeel::acquire();
        juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    }

    ~InterfaceModel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        VornLookAndFeel::release();
        model.reset();
    }

    BenchHome home;
    std::unique_ptr<ApplicationModel> model;
};
} // namespace bench

#include "params/ApplicationModel.h"

#include "params/ConfigFile.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"

ApplicationModel::ApplicationModel (std::vector<Companion> parts, Configuration configuration)
    : companions (std::move (parts))
    , wasReadOnly (ConfigFile::isReadOnly())
{
    // Before anything that could ask for a save: a read-only model never writes.
    if (configuration == Configuration::readOnly)
        ConfigFile::setReadOnly (true);
    Translation::acquire();
    VornParameterManager::acquireShared();
    Translation::getInstance()->bindLanguageParameter();
    NotationManager::acquire();
    VornParameterManager::createGlobalMidiParameters();
    for (auto& companion : companions)
        if (companion.acquire)
            companion.acquire();
    VornParameterManager::loadConfig();
}

ApplicationModel::~ApplicationModel()
{
    for (auto it = companions.rbegin(); it != companions.rend(); ++it)
        if (it->release)
            it->release();
    VornParameterManager::releaseShared();
    // After the final write of the configuration, which still holds every section.
    ConfigFile::removeAllSections();
    ConfigFile::setReadOnly (wasReadOnly);
    NotationManager::release();
    Translation::release();
}

/*
 * Reads the stored harmony tables, after the custom table, once at construction.
 */
#include "engine/HarmonyTables.h"

HarmonyTables::HarmonyTables()
    : tables (StoredNoteMaps::readAfterCustom ("harmony_tables_xml"))
{
}

int HarmonyTables::indexOfId (int id) const noexcept
{
    return StoredNoteMaps::indexOfId (tables, id);
}

#pragma once

// The built-in English texts of the interface, one row per constant, keyed "Module.kName".
namespace CatalogData {

struct Entry {
    const char *key;
    const char16_t *english;
};

extern const Entry kEntries[];
extern const int kEntryCount;

} // namespace CatalogData

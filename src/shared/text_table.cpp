/*
 * Searches the scene root by root and stops at the first TextTable it finds.
 */
#include "shared/text_table.h"

#include "platform/core/world.h"

const TextTable* findTextTable(const engine::World& world) {
    for (engine::GameObject* root : world.roots()) {
        if (const auto* table = root->getComponentInChildren<TextTable>()) {
            return table;
        }
    }
    return nullptr;
}

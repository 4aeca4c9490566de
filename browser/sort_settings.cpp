// Choosing a sort key and order: the effect of the key switches and of the Sort dialog.
#include "browser/sort_settings.h"

namespace kestrelon {

void ChooseSortKey(SortSettings& settings, SortKeyChoice choice) {
    settings.sortKeyChoice = choice;
    if (choice == SortKeyChoice::None) {
        settings.sortEnabled = kFlagClear;
        return;
    }
    for (const SortKeyRow& row : kSortKeys) {
        if (row.choice == choice) {
            settings.sortKeyOffset = row.offset;
            settings.sortCompare = row.compare;
            settings.sortKeyLength = row.length == 0 ? settings.sortKeyLength : row.length;
        }
    }
}

void ChooseSortOrder(SortSettings& settings, SortOrderChoice choice) {
    settings.sortOrderChoice = choice;
    settings.sortDescending = choice == SortOrderChoice::Descending ? 1 : 0;
}

std::string_view SortKeyText(SortKeyChoice choice) {
    for (const SortKeyRow& row : kSortKeys) {
        if (row.choice == choice) {
            return row.text;
        }
    }
    return kSortNoneText;
}

}  // namespace kestrelon

// The item kinds, in the order they are tried, with the reader of each.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/reader_context.h"
#include "settings/settings.h"

namespace keldor {

using ItemReader = std::function<void(std::string_view item_path)>;

struct KindRow {
  std::string_view kind;
  ItemReader read;
};

// The table for one run; the readers are bound to the run's context and
// settings. The picture readers add the names of the pictures they meet to
// `pictures_seen` when it is given.
std::vector<KindRow> MakeKindTable(ReaderContext& context, const ConversionSettings& settings,
                                   std::set<std::string>* pictures_seen = nullptr);

// The row of a kind; none for a text that names no kind.
const KindRow* FindKind(const std::vector<KindRow>& rows, std::string_view kind);

// The kinds of the table as a message lists them: "NORM, NORD, ... or CGMF".
std::string KindNames(const std::vector<KindRow>& rows);

}  // namespace keldor

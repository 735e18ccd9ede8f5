/*
 * Gives back an empty table, whatever the context and settings hold.
 */
#include "run/kind_table.h"

namespace keldor {

std::vector<KindRow> MakeKindTable(ReaderContext& context, const ConversionSettings& settings) {
  (void)context;
  (void)settings;
  return {};
}

}  // namespace keldor

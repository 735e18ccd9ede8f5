// One problem of a run: what kind it is, what happened, where, and how much
// it weighs. Every reader, decoder, the package builder, the driver and the
// package commands hand their problems to one sink as data; the front end
// that listens counts each and says it in its own way (the interactive
// console, standard error of a batch run, a dry run's report, the page).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/text_format.h"

namespace keldor {

enum class Weight {
  // The package holds what the game holds, but it is likely not what the
  // settings meant (a COLKEY that matches no picture, an empty item).
  kWarning,
  // The package differs from the game folder: data left out, cut or altered.
  kAltered,
  // The run itself fails.
  kFailure,
};

// What went wrong, for the code that acts on it: a caller tests the kind,
// never the English words.
enum class ProblemKind {
  // A game file or folder the item names.
  kCannotOpen,        // the file cannot be opened (not there, no permission)
  kCannotRead,        // the file ends early or the system fails the read
  kOutOfMemory,       // the file's or the member's bytes do not fit in memory
  kWrongFormat,       // the file is not of the item's kind (no PACL, no CG-mode magic)
  kNoMembers,         // an archive without members
  kFolderMissing,     // the folder an item scans is not there
  kFolderUnreadable,  // the folder an item scans cannot be listed at all
  kListingCut,        // the folder could not be listed to its end
  kMembersCut,        // an archive ends before its last member record
  // One entry.
  kEntrySkipped,   // an entry is left out; the words say why
  kStoredAsRead,   // an entry is stored as read, not unpacked
  kZerosFilled,    // a damaged stream: the rest of the entry is zeros (black, transparent)
  kStreamBroken,   // a damaged stream that would be mostly zeros: the entry is left out
  kNameCut,        // the name is cut to what an index record keeps
  kDuplicateName,  // another entry of the run has the stored name already
  kOverEntryCap,   // entries beyond the most a package holds
  // The settings and the items.
  kSettingsValue,         // a settings value read other than written
  kSettingsDoubt,         // a settings line that is read, but likely not as meant
  kUnknownKind,           // an item kind of no row: it and the items after it are left out
  kEmptyItem,             // an item that yields no entry
  kUnmatchedPictureName,  // a GRDAT or COLKEY that matches no picture
  // Writing the package.
  kFolderNotSynced,    // the package took its name, but the folder's change may not be on the disk yet
  kTemporaryFileLeft,  // a temporary file of the run cannot be deleted: it stays, at the path told
  // Reading a package back (extract).
  kEntryUnreadable,  // a body that does not unpack
  kCannotWrite,      // an extracted file that cannot be written or does not fit: the extract stops
  kExtractStopped,   // the entries would pass what the index promises: the extract stops
  kFileExists,       // an extracted file stands there already
  kNoPng,            // a picture that cannot be shown as a PNG
};

// The kind as a word for data handed on (the page): "cannot-open".
std::string_view KindName(ProblemKind kind);

// The weight of each kind, in one place.
constexpr Weight WeightOf(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kEmptyItem:
    case ProblemKind::kUnmatchedPictureName:
    case ProblemKind::kSettingsDoubt:
    case ProblemKind::kFolderNotSynced:    // the package is whole and in place
    case ProblemKind::kTemporaryFileLeft:  // nothing of the package is lost
      return Weight::kWarning;
    case ProblemKind::kCannotWrite:
    case ProblemKind::kExtractStopped:
      return Weight::kFailure;
    default:
      return Weight::kAltered;
  }
}

struct Problem {
  ProblemKind kind = ProblemKind::kEntrySkipped;
  // One English sentence without line end; names in it are Shift-JIS bytes
  // as the game and the settings have them.
  std::string what;
  // Where, as far as the one who met it knows: the game file (its name, as
  // the problem's words give it) and the entry. The item is the run's to add.
  std::string file;
  std::string entry;
  // More of the same sentence, for a reader who has room for it: the whole
  // problem is "WHAT: DETAIL". The interactive console keeps to WHAT.
  std::string detail;

  Weight weight() const { return WeightOf(kind); }
  std::string Sentence() const { return detail.empty() ? what : what + ": " + detail; }
};

class ProblemSink {
 public:
  virtual ~ProblemSink() = default;
  virtual void Report(Problem problem) = 0;
};

// The count of a run's problems by weight; the exit status and the summary
// are derived from it alone.
class ProblemCount {
 public:
  void Add(Weight weight) { ++counts_[static_cast<size_t>(weight)]; }
  size_t count() const { return counts_[0] + counts_[1] + counts_[2]; }
  size_t count(Weight weight) const { return counts_[static_cast<size_t>(weight)]; }

 private:
  std::array<size_t, 3> counts_{};
};

// The reporter of the commands that read a package: counts every problem and
// writes "keldor: PLACE: WHAT" to `errors` and PREFIX + WHAT to `console`,
// each when given.
class ProblemReporter final : public ProblemSink {
 public:
  using LineWriter = std::function<void(std::string_view line)>;
  // Told of every problem as it is counted, with its place, for a run that
  // shows problems in its own way (the page).
  using Watcher = std::function<void(const Problem& problem, std::string_view place)>;
  struct Lines {
    LineWriter console;
    std::string console_prefix = "  ";
    LineWriter errors;
    Watcher watcher = {};
  };

  ProblemReporter() = default;
  explicit ProblemReporter(Lines lines) : lines_(std::move(lines)) {}

  void Report(Problem problem) override;

  // Where the next problems were met, for the "keldor: PLACE: " lines.
  void SetPlace(std::string place) { place_ = std::move(place); }

  size_t count() const { return counts_.count(); }
  size_t count(Weight weight) const { return counts_.count(weight); }

 private:
  Lines lines_;
  std::string place_;
  ProblemCount counts_;
};

}  // namespace keldor

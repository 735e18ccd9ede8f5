/*
 * Turns a problem's kind into a fixed word and passes each reported problem on to whichever
 * outputs were given. A report is counted first, then handed to the watcher as data, then written
 * as text to the error and console writers. The place is state kept between reports: it holds
 * until SetPlace changes it.
 */
#include "base/problem.h"

namespace keldor {

// There is no default case, so a compiler that checks switches over enums can point out a new kind
// without a word here.
std::string_view KindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCannotOpen:
      return "cannot-open";
    case ProblemKind::kCannotRead:
      return "cannot-read";
    case ProblemKind::kOutOfMemory:
      return "out-of-memory";
    case ProblemKind::kWrongFormat:
      return "wrong-format";
    case ProblemKind::kNoMembers:
      return "no-members";
    case ProblemKind::kFolderMissing:
      return "folder-missing";
    case ProblemKind::kFolderUnreadable:
      return "folder-unreadable";
    case ProblemKind::kListingCut:
      return "listing-cut";
    case ProblemKind::kMembersCut:
      return "members-cut";
    case ProblemKind::kEntrySkipped:
      return "entry-skipped";
    case ProblemKind::kStoredAsRead:
      return "stored-as-read";
    case ProblemKind::kZerosFilled:
      return "zeros-filled";
    case ProblemKind::kStreamBroken:
      return "stream-broken";
    case ProblemKind::kNameCut:
      return "name-cut";
    case ProblemKind::kDuplicateName:
      return "duplicate-name";
    case ProblemKind::kOverEntryCap:
      return "over-entry-cap";
    case ProblemKind::kSettingsValue:
      return "settings-value";
    case ProblemKind::kSettingsDoubt:
      return "settings-doubt";
    case ProblemKind::kUnknownKind:
      return "unknown-kind";
    case ProblemKind::kEmptyItem:
      return "empty-item";
    case ProblemKind::kUnmatchedPictureName:
      return "unmatched-picture-name";
    case ProblemKind::kFolderNotSynced:
      return "folder-not-synced";
    case ProblemKind::kTemporaryFileLeft:
      return "temporary-file-left";
    case ProblemKind::kEntryUnreadable:
      return "entry-unreadable";
    case ProblemKind::kCannotWrite:
      return "cannot-write";
    case ProblemKind::kExtractStopped:
      return "extract-stopped";
    case ProblemKind::kFileExists:
      return "file-exists";
    case ProblemKind::kNoPng:
      return "no-png";
  }
  // Reached only by a value that is none of the named kinds.
  return "problem";
}

void ProblemReporter::Report(Problem problem) {
  // Counted even when no output is set, so the totals do not depend on who listens.
  counts_.Add(problem.weight());
  // An empty std::function throws when called, hence the test before each of the three.
  if (lines_.watcher) lines_.watcher(problem, place_);
  const std::string sentence = problem.Sentence();
  if (lines_.errors) {
    // With place "A.PAK", what "cannot unpack" and detail "bad size" this writes "keldor: A.PAK:
    // cannot unpack: bad size"; with an empty place, its colon goes too.
    lines_.errors("keldor: " + (place_.empty() ? std::string() : place_ + ": ") + sentence + "\n");
  }
  // The console line leaves the place out and opens with the prefix, two spaces unless set
  // otherwise.
  if (lines_.console) lines_.console(lines_.console_prefix + sentence + "\n");
}

}  // namespace keldor

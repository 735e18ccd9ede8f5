#include "convert/run_renderer.h"

#include "base/messages.h"

namespace keldor {

namespace {

// The kinds the interactive console has always said the moment they were
// met, between the "Add" lines: each leaves one entry (or the rest of a
// listing) out. The others wait for the end of their item.
bool SaidAtOnce(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kEntrySkipped:
    case ProblemKind::kStoredAsRead:
    case ProblemKind::kMembersCut:
    case ProblemKind::kListingCut:
      return true;
    default:
      return false;
  }
}

}  // namespace

RunRenderer::RunRenderer(RunForm form, Console& console, Console* errors)
    : form_(form), console_(console), errors_(errors) {}

void RunRenderer::Report(Problem problem) {
  counts_.Add(problem.weight());
  if (watcher_) watcher_(problem, place_);
  switch (form_) {
    case RunForm::kInteractive:
      if (problem.kind == ProblemKind::kOutOfMemory) console_.Write(messages::kCouldNotAllocate);
      if (SaidAtOnce(problem.kind) && in_item_) {
        console_.Write("  " + problem.what + "\n");
      } else {
        held_ += "  " + problem.Sentence() + "\n";
        if (!in_item_) EndItem();
      }
      return;
    case RunForm::kBatch:
      if (problem.kind == ProblemKind::kOutOfMemory) console_.Write(messages::kCouldNotAllocate);
      if (errors_ != nullptr) {
        errors_->Write("keldor: " + (place_.empty() ? std::string() : place_ + ": ") + problem.Sentence() + "\n");
      }
      return;
    case RunForm::kDryRun:
      console_.Write((in_item_ ? "    Problem: " : "  Problem: ") + problem.Sentence() + "\n");
      return;
  }
}

void RunRenderer::EntryAdded(std::string_view name) {
  if (form_ == RunForm::kDryRun) return;
  console_.Write(FormatText(messages::kAddFormat, std::string(name).c_str()));
}

void RunRenderer::EntryOverCap(std::string_view name, size_t most) {
  // The item's end counts them as one problem; the interactive console has
  // always named each one too.
  if (form_ != RunForm::kInteractive) return;
  console_.Write(FormatText("  Skip '%s': a package holds at most %zu entries\n", std::string(name).c_str(), most));
}

void RunRenderer::GrdatStep() {
  if (form_ == RunForm::kDryRun) return;
  console_.Write(messages::kGrdatLine);
}

void RunRenderer::BuildStopped(std::string_view why) {
  // The batch run says it once, in the reason of the failure that follows.
  if (form_ != RunForm::kInteractive) return;
  console_.Write("  " + std::string(why) + "\n");
}

void RunRenderer::SetPlace(std::string place) {
  place_ = std::move(place);
  in_item_ = false;
}

void RunRenderer::StartItem(std::string place) {
  place_ = std::move(place);
  in_item_ = true;
}

void RunRenderer::EndItem() {
  in_item_ = false;
  if (held_.empty()) return;
  console_.Write(held_);
  held_.clear();
}

void RunRenderer::Explain(const std::string& text, bool native) {
  if (form_ == RunForm::kBatch && errors_ != nullptr) {
    native ? errors_->WriteNative("keldor: " + text + "\n") : errors_->Write("keldor: " + text + "\n");
    return;
  }
  const std::string line = "  " + text + "\n";
  native ? console_.WriteNative(line) : console_.Write(line);
}

void RunRenderer::ShowCount() {
  if (form_ != RunForm::kInteractive || count() == 0) return;
  std::string parts;
  auto add = [&parts](size_t count, const char* what) {
    if (count == 0) return;
    parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  };
  add(count(Weight::kAltered), "with data left out or altered");
  add(count(Weight::kWarning), count(Weight::kWarning) == 1 ? "warning" : "warnings");
  add(count(Weight::kFailure), "that failed the run");
  console_.Write("  " + CountOf(count(), "problem", "problems") + " (" + parts + "), each named above\n");
}

}  // namespace keldor

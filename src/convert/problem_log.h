// The run's problem sink: counts the problems and writes each as one line.
#pragma once

#include <string>

#include "gamedata/problem_sink.h"
#include "platform/console.h"

namespace keldor {

// Keeps count of the problems and writes each as one line, behind a prefix
// that says where it was met; writes nowhere without a console.
class ProblemLog final : public ProblemSink {
 public:
  explicit ProblemLog(Console* out) : out_(out) {}
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  void Report(const std::string& text) override {
    ++count_;
    if (out_ != nullptr) out_->Write(prefix_ + text + "\n");
  }
  size_t count() const { return count_; }

 private:
  Console* out_;
  std::string prefix_;
  size_t count_ = 0;
};

}  // namespace keldor

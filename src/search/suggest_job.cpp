#include "search/suggest_job.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "common/error.h"
#include "engine/fast_suggest_format.h"
#include "engine/mapped_file_stream.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "search/search_history.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"

namespace av {

// --- SuggestWordCollector -----------------------------------------------------

std::size_t SuggestWordCollector::Hash::operator()(std::string_view s) const noexcept {
  return std::hash<std::string_view>{}(s);
}

SuggestWordCollector::SuggestWordCollector() {
  words_.reserve(1000);
  // Comma-text splitting: the list's default delimiter "," and quote '"'.
}

void SuggestWordCollector::Add(std::string_view text) {
  pieces_.SetDelimitedText(text);
  for (const std::string& piece : pieces_) {
    if (piece.size() < kMinWordLength) continue;
    // Looking up first spares building a key for the many repeats.
    if (words_.find(std::string_view(piece)) == words_.end()) words_.insert(piece);
  }
}

std::vector<std::string> SuggestWordCollector::TakeWords() {
  std::vector<std::string> words;
  words.reserve(words_.size());
  while (!words_.empty()) {
    words.push_back(std::move(words_.extract(words_.begin()).value()));
  }
  return words;
}

// --- TFastDSSuggestAPI ----------------------------------------------------------

TFastDSSuggestAPI::TFastDSSuggestAPI(SearchHistory* box) : Box(box) {}
TFastDSSuggestAPI::~TFastDSSuggestAPI() = default;

void TFastDSSuggestAPI::Execute() {
  Words.clear();
  TMappedFileStream stream(SourceFolder + "main/main.file");
  const TCSVSetup setup = ReadSetup(SourceFolder);
  if (setup.FindCols.empty()) return;
  if (!ResultSet) {
    ResultSet = std::make_unique<TVirtualDataSet>();
    ResultSet->LoadStructure(SourceFolder + "csv.struct", true);
  }
  SuggestWordCollector collector;
  TFastSuggestBinaryStreamFormat format;
  format.SetSearchColumns(setup.FindCols);
  format.SetWordSink([&collector](std::string_view text) { collector.Add(text); });
  ResultSet->LoadFromStream(stream, format);
  Words = collector.TakeWords();
  Success = true;
}

void TFastDSSuggestAPI::MergeWords() {
  if (Box == nullptr || !Success) return;
  // The history swallows its own file errors; anything else (memory) costs
  // only the proposals, and the box must leave its bulk all the same.
  try {
    Box->BeginBulkAdd();
    Box->AddHistoryWords(Box->HistoryNumber(), false, Words);
  } catch (const std::exception&) {
  }
  try {
    Box->EndBulkAdd();
  } catch (const std::exception&) {
  }
}

void StartSuggestIndexJob(TCSVRequest& request, const TVirtualDataSet& template_dataset,
                          SearchHistory& box, TCustomDataObj::DoneHandler handler) {
  if (request.Jobs() == nullptr) throw Exception("TCSVRequest: kein Job-Verwalter gesetzt");
  auto job = std::make_unique<TFastDSSuggestAPI>(&box);
  job->JobTag = TFastDSSuggestAPI::kJobName;
  job->SourceFolder = request.SourceFolder();
  job->CategoryFolder = request.CategoryFolder();
  job->ResultSet = std::make_unique<TVirtualDataSet>();
  job->ResultSet->CopyStructure(template_dataset);
  job->OnDone = [handler = std::move(handler)](TCustomDataObj& done, const std::string& name) {
    if (auto* suggest = dynamic_cast<TFastDSSuggestAPI*>(&done)) suggest->MergeWords();
    if (handler) handler(done, name);
  };
  request.RunJob(*request.Jobs(), std::move(job), TFastDSSuggestAPI::kJobName);
}

}  // namespace av

/*
 * Moves article data between datasets and the host program through JSON text sent over IPC.
 * FieldValueText renders named fields of a dataset's current record as one line of text.
 * CurrentOrderFromText reads the host's current order from its JSON answer. TJSON keeps an
 * Order/Parts/Adress skeleton and pointers to its inner objects so values can be set directly. The
 * parser classes run Build to fill a document and then Send to turn it into text for the host.
 */
#include "hostlink/article_transfer.h"

#include <algorithm>

#include "common/error.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/field.h"
#include "engine/string_list_ex.h"
#include "engine/virtual_dataset.h"
#include "hostlink/ipc_values.h"
#include "hostlink/ov_json_text.h"

namespace av {
namespace {

constexpr std::string_view kPricePattern = "#.00";
constexpr std::size_t kMaxAddressLength = 50;

// Text that does not convert counts as 0.
double NumberOrZero(std::string_view text) {
  double value = 0;
  return TryTextToFloat(text, value) ? value : 0;
}

// Blanks and control characters off both ends.
std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string FieldValueText(std::string_view field_list, const TVirtualDataSet* dataset, int mode,
                           double factor) {
  if (dataset == nullptr || !dataset->Active()) return {};
  std::string result;
  // Names that are not fields are skipped. Each found value is preceded by a blank and the leading
  // one is trimmed at the end, so fields A,B holding 'x' and 'y' give 'x y'.
  for (const std::string& name : CommaTextSplit(field_list)) {
    const TField* field = dataset->FindField(name);
    if (field == nullptr) continue;
    std::string text = field->AsString();
    if ((mode & kAsNumbers) != 0) {
      // The '.' in the stored text is swapped for the current decimal separator before the text is
      // parsed or shown.
      std::replace(text.begin(), text.end(), '.', CurrentNumberFormat().decimal_separator);
      if ((mode & kMultiplyByFactor) != 0) {
        // With a factor of 2, a value of 12.5 is sent formatted as 25. With kShowBothValues, the
        // plain value is shown followed by the multiplied one in brackets.
        text = FormatFloat(kPricePattern, NumberOrZero(text) * factor);
      } else if ((mode & kShowBothValues) != 0) {
        const double value = NumberOrZero(text);
        text = FormatFloat(kPricePattern, value) + " [" +
               FormatFloat(kPricePattern, value * factor) + "]";
      }
    }
    result += ' ';
    result += text;
  }
  return std::string(TrimmedView(result));
}

TCurrentOrder CurrentOrderFromText(std::string_view answer) {
  TCurrentOrder order;
  const std::unique_ptr<TOVCustomJSON> root = TOVJSONText::ParseText(answer);
  // Unparsable text, or a missing or empty Order list, yields a default order. Only the first
  // order is read after this.
  if (!root) return order;
  const TOVCustomJSON* orders = root->Member("Order");
  if (orders == nullptr || orders->ChildCount() == 0) return order;
  const TOVCustomJSON* first = orders->ChildAt(0);
  order.InternalType3 = MemberValueInteger(first, "InternalType") == 3;
  const TOVCustomJSON* addresses = first != nullptr ? first->Member("Adress") : nullptr;
  // The address is taken only when the list holds exactly one entry; none or several leave Address
  // as in a default order.
  if (addresses != nullptr && addresses->ChildCount() == 1) {
    std::string text = MemberValueText(addresses->ChildAt(0), "AdressSmart");
    std::string cleaned;
    cleaned.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\xAC') continue;  // the host's line marker
      // A CR LF pair is dropped as a whole, while a lone CR or LF stays, so 'Main St' CR LF 'Town'
      // becomes 'Main StTown'.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
        continue;
      }
      cleaned += text[i];
    }
    cleaned = Trim(cleaned);
    // A 60-character address keeps its first 50 characters plus '..', 52 in all.
    if (cleaned.size() > kMaxAddressLength) cleaned = cleaned.substr(0, kMaxAddressLength) + "..";
    order.Address = std::move(cleaned);
  }
  return order;
}

TCurrentOrder ReadCurrentOrder() {
  return CurrentOrderFromText(ReadIPCValueSync("SIMPLEGETJSON", false));
}

// --- TJSON -------------------------------------------------------------------

TJSON::TJSON() {
  Clear();
}
TJSON::~TJSON() = default;

void TJSON::Clear() {
  // Replacing root_ destroys the old tree, so every inner pointer is set again below. The pointers
  // stay valid because moving the unique_ptrs into their parents does not relocate the objects
  // they point to.
  root_ = std::make_unique<TOVJSON>();
  auto orders = std::make_unique<TOVSONList>();
  auto order = std::make_unique<TOVJSON>();
  auto parts = std::make_unique<TOVSONList>();
  auto addresses = std::make_unique<TOVSONList>();
  auto address = std::make_unique<TOVJSON>();
  order_ = order.get();
  parts_ = parts.get();
  address_ = address.get();
  part_ = nullptr;
  ListAppend(*addresses, std::move(address));
  AddMember(*order_, "Parts", std::move(parts));
  AddMember(*order_, "Adress", std::move(addresses));
  ListAppend(*orders, std::move(order));
  AddMember(*root_, "Order", std::move(orders));
}

void TJSON::AddPart() {
  auto part = std::make_unique<TOVJSON>();
  // The newest part becomes the one that kPart writes to.
  part_ = part.get();
  ListAppend(*parts_, std::move(part));
}

int TJSON::PartCount() const {
  return parts_->ChildCount();
}

TOVJSON& TJSON::Object(Target target) {
  switch (target) {
    case Target::kRoot:
      return *root_;
    case Target::kOrder:
      return *order_;
    case Target::kAddress:
      return *address_;
    case Target::kPart:
      break;
  }
  // A write to kPart before any AddPart creates the first part.
  if (part_ == nullptr) AddPart();
  return *part_;
}

void TJSON::SetText(Target target, std::string_view name, std::string_view value) {
  Object(target).SetTextMember(name, value);
}

void TJSON::SetBoolean(Target target, std::string_view name, bool value) {
  Object(target).SetBooleanMember(name, value);
}

std::string TJSONImport::Text() const {
  return TOVJSONText::GenerateText(&Root());
}

// --- parsers -----------------------------------------------------------------

TCustomTextParser::TCustomTextParser() = default;
TCustomTextParser::~TCustomTextParser() = default;

TJSONImport& TCustomTextParser::Document() {
  if (!document_) document_ = std::make_unique<TJSONImport>();
  return *document_;
}

bool TCustomTextParser::Send() {
  // The document is dropped once its text is taken, so the next Build starts from a new one.
  sent_text_ = Document().Text();
  document_.reset();
  if (asynchronous_)
    return WriteIPCValueASync(sent_text_, ExchangeIndex(), false, ExchangeCommand());
  // A synchronous send counts as answered when the host's reply is not empty.
  return !WriteIPCValueSync(sent_text_, ExchangeIndex(), false, ExchangeCommand()).empty();
}

void TCustomTextParser::Run(std::string_view description) {
  description_ = std::string(description);
  // Both flags are reset on each run. When Build fails, nothing is sent and host_answered_ stays
  // false.
  build_failed_ = false;
  host_answered_ = false;
  Build();
  if (!build_failed_) host_answered_ = Send();
}

void TPutOVParser::Build() {
  TJSONImport& document = Document();
  try {
    document.Clear();
    document.SetDescription(description_);
    document.SetBoolean(TJSON::Target::kOrder, "NettoPrices", true);
    document.SetBoolean(TJSON::Target::kOrder, "TaxImport", false);
    document.SetBoolean(TJSON::Target::kOrder, "UpdateParts", false);
    document.SetBoolean(TJSON::Target::kOrder, "AppendMode", true);
    if (dataset != nullptr && dataset->Active()) {
      // Plain prices are sent as numbers only; otherwise each price is multiplied by PriceFactor.
      const int price_mode = PlainPrices ? kAsNumbers : kAsNumbers | kMultiplyByFactor;
      // Each record becomes one part, in cursor order. This moves the dataset's own cursor, which
      // ends with Eof set on the last record.
      for (dataset->First(); !dataset->Eof(); dataset->Next()) {
        document.AddPart();
        const auto part = TJSON::Target::kPart;
        document.SetText(part, "Unit", FieldValueText(PartUnitFields, dataset, 0, PriceFactor));
        document.SetText(part, "Quantity", "1");
        document.SetText(part, "Description1",
                         FieldValueText(Description1Fields, dataset, 0, PriceFactor));
        document.SetText(part, "Number", FieldValueText(PartNumberFields, dataset, 0, PriceFactor));
        document.SetText(part, "LongText",
                         FieldValueText(DescriptionLongFields, dataset, 0, PriceFactor));
        document.SetText(part, "Price",
                         FieldValueText(PriceFields, dataset, price_mode, PriceFactor));
      }
    }
  } catch (const std::exception&) {
    // Nothing half-built reaches the host.
    build_failed_ = true;
    document.Clear();
  }
  // This runs at the end of Build, before Run sends, and it runs even when the build failed.
  if (EmptyAfterSend && dataset != nullptr && dataset->Active()) dataset->ClearRecords();
}

void TPutOVParser::Run(std::string_view description) {
  TCustomTextParser::Run(description);
}

}  // namespace av

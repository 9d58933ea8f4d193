// Article transfer: rows of a source become the article document Orvanta
// adds to the quote or order open there, and the open document's short
// description is read back (it decides how prices are written and names
// baskets).
//
// The document, compact, members in this order:
//   {"Order":[{"Parts":[{"Unit":..,"Quantity":"1","Description1":..,
//     "Number":..,"LongText":..,"Price":..},...],"Adress":[{}],
//     "NettoPrices":true,"TaxImport":false,"UpdateParts":false,
//     "AppendMode":true}],"Description":"TCSVRequest"}
//
// Main thread: the host calls block it while the host is asked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "hostlink/ov_json_list.h"

namespace av {

class TVirtualDataSet;

// FieldValueText modes (bits).
inline constexpr int kMultiplyByFactor = 1;
inline constexpr int kShowBothValues = 2;
inline constexpr int kAsNumbers = 4;

// The values of the fields named in field_list (a comma text) of the
// dataset's current row, each after a blank, trimmed at both ends. Names the
// dataset does not have are skipped; a missing or closed dataset gives the
// empty text. With kAsNumbers every "." becomes the decimal separator; then
// kMultiplyByFactor writes value * factor with "#.00" (0 for what is no
// number), kShowBothValues writes "v [v * factor]" both with "#.00".
std::string FieldValueText(std::string_view field_list, const TVirtualDataSet* dataset, int mode,
                           double factor);

struct TCurrentOrder {
  std::string Address;  // the cleaned short address, at most 50 characters + ".."
  bool InternalType3 = false;
};

// Asks the host for its open document ("SIMPLEGETJSON"); an empty order when
// the host does not answer or the answer holds no order.
TCurrentOrder ReadCurrentOrder();
// The same from an answer text (what ReadCurrentOrder parses).
TCurrentOrder CurrentOrderFromText(std::string_view answer);

// The document under construction: the root, its one order, the order's
// "Parts" with the part being filled, and "Adress" with its one object.
class TJSON {
 public:
  enum class Target { kRoot, kOrder, kPart, kAddress };

  TJSON();
  virtual ~TJSON();
  TJSON(const TJSON&) = delete;
  TJSON& operator=(const TJSON&) = delete;

  // Starts a new, empty document.
  void Clear();
  // Appends an empty part object; members set on kPart go to it.
  void AddPart();
  void SetText(Target target, std::string_view name, std::string_view value);
  void SetBoolean(Target target, std::string_view name, bool value);

  const TOVJSON& Root() const { return *root_; }
  int PartCount() const;

 private:
  TOVJSON& Object(Target target);

  std::unique_ptr<TOVJSON> root_;
  TOVJSON* order_ = nullptr;
  TOVSONList* parts_ = nullptr;
  TOVJSON* part_ = nullptr;
  TOVJSON* address_ = nullptr;
};

class TJSONImport : public TJSON {
 public:
  void SetDescription(std::string_view description) {
    SetText(Target::kRoot, "Description", description);
  }
  std::string Text() const;
};

// Builds a document and hands it to the host.
class TCustomTextParser {
 public:
  TCustomTextParser();
  virtual ~TCustomTextParser();

  virtual void Build() = 0;
  // Generates the text, discards the document and writes the text to the
  // host (asynchronous, not raising); answers whether the host answered.
  virtual bool Send();
  virtual int ExchangeIndex() const { return 11; }
  virtual std::string ExchangeCommand() const { return "OUTDATA"; }
  // Build, then Send unless the build failed.
  virtual void Run(std::string_view description);

  TJSONImport& Document();
  bool BuildFailed() const { return build_failed_; }
  // The text the last Send generated (for the callers that show or log it).
  const std::string& SentText() const { return sent_text_; }
  // Whether the last Run's Send reached a host that answered.
  bool HostAnswered() const { return host_answered_; }

 protected:
  std::string description_;
  bool build_failed_ = false;
  bool asynchronous_ = true;
  bool host_answered_ = false;

 private:
  std::unique_ptr<TJSONImport> document_;
  std::string sent_text_;
};

class TPutOVParser : public TCustomTextParser {
 public:
  TVirtualDataSet* dataset = nullptr;
  std::string Description1Fields;
  std::string DescriptionLongFields;
  std::string PartNumberFields;
  std::string PriceFields;
  std::string PartUnitFields;
  double PriceFactor = 0;
  bool EmptyAfterSend = false;
  bool PlainPrices = false;

  void Build() override;
  void Run(std::string_view description) override;
};

}  // namespace av

/*
 * Wraps an expat namespace parser so that an XmlHandler gets start, end and text callbacks with
 * local names. Expat calls the static OnStart, OnEnd and OnText hooks, which pass the call to the
 * handler. An exception thrown by a handler is stored and the parser is stopped, and Check throws
 * it again after XML_Parse returns. Callers call Feed repeatedly and then Finish, or stop early
 * through Stop.
 */
#include "sources/sheets/xml_stream.h"

#include <expat.h>

#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"

namespace av {

namespace {

// Expat joins namespace and local name with this separator.
constexpr char kSeparator = '\x01';

// An expanded name "uri" + separator + "local" gives "local", and a name without a namespace comes
// back unchanged. The view is a suffix of expat's string, so it stays NUL-terminated.
std::string_view LocalName(const char* name) {
  std::string_view text(name);
  std::size_t cut = text.rfind(kSeparator);
  return cut == std::string_view::npos ? text : text.substr(cut + 1);
}

}  // namespace

// Scans the NULL-terminated name/value pairs and returns the first value whose name matches
// exactly.
const char* XmlAttribute(const char** attributes, std::string_view name) {
  for (; attributes[0] != nullptr; attributes += 2)
    if (name == attributes[0]) return attributes[1];
  return nullptr;
}

// The namespace-aware parser puts kSeparator between URI and local name, which LocalName depends
// on. Expat returns null when it cannot allocate.
XmlStream::XmlStream(XmlHandler& handler, std::string part)
    : handler_(handler), part_(std::move(part)), parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
  if (parser_ == nullptr) throw Exception(Utf8ToAnsi("Kein Speicher für den XML-Leser."));
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &XmlStream::OnStart, &XmlStream::OnEnd);
  XML_SetCharacterDataHandler(parser_, &XmlStream::OnText);
}

XmlStream::~XmlStream() {
  XML_ParserFree(parser_);
}

// Exceptions must not unwind through expat's C frames: they are kept and
// thrown again once XML_Parse has returned.
void XmlStream::OnStart(void* self, const char* name, const char** attributes) {
  auto* stream = static_cast<XmlStream*>(self);
  if (stream->stopped_) return;
  try {
    // Local names in place of the expanded ones, so handlers match "value".
    // The list is kept between calls: one allocation per parse, not per element.
    std::vector<const char*>& local = stream->attributes_;
    local.clear();
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      // The pointer from data() is safe to pass on as a C string because the view ends where
      // expat's own NUL-terminated name ends.
      local.push_back(LocalName(a[0]).data());
      local.push_back(a[1]);
    }
    local.push_back(nullptr);
    stream->handler_.StartElement(LocalName(name), local.data());
  } catch (...) {
    stream->failure_ = std::current_exception();
    stream->Stop();
  }
}

void XmlStream::OnEnd(void* self, const char* name) {
  auto* stream = static_cast<XmlStream*>(self);
  if (stream->stopped_) return;
  try {
    stream->handler_.EndElement(LocalName(name));
  } catch (...) {
    stream->failure_ = std::current_exception();
    stream->Stop();
  }
}

void XmlStream::OnText(void* self, const char* text, int length) {
  auto* stream = static_cast<XmlStream*>(self);
  if (stream->stopped_) return;
  try {
    stream->handler_.Text(std::string_view(text, static_cast<std::size_t>(length)));
  } catch (...) {
    stream->failure_ = std::current_exception();
    stream->Stop();
  }
}

void XmlStream::Check(int status) {
  // A stored handler exception takes priority over the status, and exchange clears it so that it
  // is thrown only once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (status != XML_STATUS_ERROR) return;
  // XML_StopParser makes XML_Parse report an error, so after a deliberate Stop that status is
  // expected and is not reported as corrupt XML.
  if (stopped_) return;
  throw Exception(Utf8ToAnsi("Die Arbeitsmappe ist beschädigt: Fehler in ") + part_ + " (Zeile " +
                  std::to_string(XML_GetCurrentLineNumber(parser_)) + ": " +
                  XML_ErrorString(XML_GetErrorCode(parser_)) + ").");
}

bool XmlStream::Feed(const char* data, std::size_t size) {
  if (stopped_) return false;
  while (size > 0) {
    // XML_Parse takes an int length, so large buffers are fed in pieces of at most 2^30 bytes.
    int piece = size > (1 << 30) ? (1 << 30) : static_cast<int>(size);
    Check(XML_Parse(parser_, data, piece, XML_FALSE));
    if (stopped_) return false;
    data += piece;
    size -= static_cast<std::size_t>(piece);
  }
  return true;
}

void XmlStream::Finish() {
  if (stopped_) return;
  // The final call with isFinal set is the point where expat reports unclosed elements or an empty
  // document.
  Check(XML_Parse(parser_, nullptr, 0, XML_TRUE));
}

void XmlStream::Stop() {
  if (stopped_) return;
  stopped_ = true;
  // Not resumable: once stopped, the parse cannot continue, and Feed and Finish return early from
  // then on.
  XML_StopParser(parser_, XML_FALSE);
}

}  // namespace av

// A thin layer over expat for the readers: elements and attributes are seen
// by their local names (namespace prefixes differ between writers), text
// arrives in pieces, and parse errors become av::Exception. Used by one reader
// on the reading thread.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

struct XML_ParserStruct;

namespace av {

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `attributes` holds name/value pairs, names already local, ending in null.
  virtual void StartElement(std::string_view name, const char** attributes) = 0;
  virtual void EndElement(std::string_view name) = 0;
  virtual void Text(std::string_view text) = 0;
};

// The value of the attribute with that local name, or nullptr.
const char* XmlAttribute(const char** attributes, std::string_view name);

class XmlStream {
 public:
  // `part` names the file inside the workbook, for messages.
  XmlStream(XmlHandler& handler, std::string part);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses the next piece; false once the handler called Stop.
  bool Feed(const char* data, std::size_t size);
  // The end of the document; throws when it is incomplete.
  void Finish();
  // Ends the parse early (from inside a handler call).
  void Stop();

 private:
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int length);
  void Check(int status);

  XmlHandler& handler_;
  std::string part_;
  XML_ParserStruct* parser_;
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::vector<const char*> attributes_;
};

}  // namespace av

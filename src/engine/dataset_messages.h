// The messages of the dataset and its fields, as the user reads them
// (Windows-1252). Internal to the engine's dataset files; any thread.
#pragma once

#include <string>
#include <string_view>

#include "common/code_page.h"

namespace av::dataset_messages {

// Each call builds its text anew. Only literals with non-ASCII letters pass through Utf8ToAnsi,
// since plain ASCII ones already read the same in Windows-1252.
inline std::string Closed() {
  return Utf8ToAnsi("Operation bei geschlossener Datenmenge nicht ausführbar");
}
// Changing field definitions of an open dataset.
inline std::string Opened() {
  return Utf8ToAnsi("Operation bei geöffneter Datenmenge nicht ausführbar");
}
inline std::string Empty() {
  return Utf8ToAnsi("Operation bei leerer Datenmenge nicht ausführbar");
}
inline std::string NotEditing() {
  return Utf8ToAnsi("Datenmenge weder im Editier- noch im Einfügemodus");
}
// The field name is inserted between quotes as given, without conversion.
inline std::string ReadOnly(std::string_view field) {
  return Utf8ToAnsi("Feld '") + std::string(field) + Utf8ToAnsi("' kann nicht verändert werden");
}
inline std::string UnknownType(std::string_view field) {
  // Only the literal containing 'für' needs conversion; the closing literal is plain ASCII.
  return Utf8ToAnsi("Typ für Feld '") + std::string(field) + "' ist unbekannt";
}
inline std::string FieldNotFound(std::string_view field) {
  return "Das Feld '" + std::string(field) + "' wurde nicht gefunden";
}
// Unlike the field messages, the name stands without quotes.
inline std::string DuplicateName(std::string_view name) {
  return "Eine Komponente mit der Bezeichnung " + std::string(name) + " existiert bereits";
}
inline std::string MissingName() {
  return "Feldname fehlt";
}
// Plain ASCII, returned as it stands.
inline std::string SetRecordCount() {
  return "TCustomPacketProvider can'not SetRecordCount";
}
inline std::string InvalidInteger(std::string_view text) {
  // The rejected text comes first, in quotes, followed by the reason. InvalidFloat, InvalidBoolean
  // and InvalidDateTime build theirs the same way.
  return "'" + std::string(text) + Utf8ToAnsi("' ist kein gültiger Integerwert");
}
inline std::string InvalidFloat(std::string_view text) {
  return "'" + std::string(text) + Utf8ToAnsi("' ist kein gültiger Gleitkommawert");
}
inline std::string InvalidBoolean(std::string_view text) {
  return "'" + std::string(text) + Utf8ToAnsi("' ist kein gültiger boolescher Wert");
}
inline std::string InvalidDateTime(std::string_view text) {
  return "'" + std::string(text) + Utf8ToAnsi("' ist kein gültiges Datum und Uhrzeit");
}

}  // namespace av::dataset_messages

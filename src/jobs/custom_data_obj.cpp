/*
 * Gives the job base class its empty default work steps and its two outcome writers: ResetResult
 * clears the outcome before the work, and SetFailure records an exception that ended it, with the
 * type name from ExceptionClassName.
 */
#include "jobs/custom_data_obj.h"

#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <utility>

#include "engine/virtual_dataset.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define AV_HAVE_CXXABI 1
#endif

namespace av {

TCustomDataObj::TCustomDataObj() = default;
TCustomDataObj::~TCustomDataObj() = default;

void TCustomDataObj::Execute() {}

void TCustomDataObj::AfterExecute() {}

void TCustomDataObj::ResetResult() {
  StatusCode = 0;
  ErrorText.clear();
  ErrorJson.clear();
  ErrorClass.clear();
  Success = false;
}

void TCustomDataObj::SetFailure(const std::string& message, std::string error_class) {
  StatusCode = 501;
  ErrorText = message;
  ErrorJson = message;
  ErrorClass = std::move(error_class);
  Success = false;
}

TDSCustomAPI::TDSCustomAPI() = default;
TDSCustomAPI::~TDSCustomAPI() = default;

std::string ExceptionClassName(const std::exception& error) {
  const char* name = typeid(error).name();
#ifdef AV_HAVE_CXXABI
  int status = 0;
  // __cxa_demangle allocates the readable name with malloc, so it is copied and then freed; when
  // demangling fails, the name from typeid is returned unchanged, and freeing a null pointer does
  // nothing.
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status == 0 && demangled != nullptr) {
    std::string result(demangled);
    std::free(demangled);
    return result;
  }
  std::free(demangled);
#endif
  return name;
}

}  // namespace av

/*
 * Sorts an exception by rethrowing it into typed handlers, ordered from the specific to the
 * general, because std::exception would also catch the two types above it.
 */
#include "platform/errortext.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace zalmo::platform {
namespace {

// The program's own texts are Russian; in UTF-8 every Cyrillic letter starts with 0xD0..0xD3.
bool InRussian(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, 0xD0 would compare as -48 and never match, hence the cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xD0 && byte <= 0xD3;
  });
}

std::string WithDetail(std::string sentence, const char* detail) {
  // A null or empty detail adds no empty parentheses.
  if (detail != nullptr && *detail != '\0') {
    sentence += " (";
    sentence += detail;
    sentence += ')';
  }
  return sentence;
}

}  // namespace

std::string ErrorText(const std::exception_ptr& error) {
  try {
    // Needs a non-null pointer.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc& e) {
    return WithDetail("Программе не хватило памяти", e.what());
  } catch (const std::system_error& e) {
    return WithDetail("Системная функция сообщила об ошибке", e.what());
  } catch (const std::exception& e) {
    // FileError derives from std::runtime_error, so it arrives here.
    if (InRussian(e.what())) return e.what();
    return WithDetail("Внутренняя ошибка программы", e.what());
  } catch (...) {
    return "Неизвестная ошибка";
  }
}

}  // namespace zalmo::platform

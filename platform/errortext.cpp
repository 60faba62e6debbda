/*
 * Rethrows a stored exception and lets the first matching catch clause choose the Russian
 * sentence, so the clauses must run from specific types to general ones.
 */
#include "platform/errortext.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "platform/error.h"

namespace zalmo::platform {
namespace {

std::string WithDetail(std::string sentence, const char* detail) {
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
    // The pointer must hold an exception; rethrowing a null one is undefined.
    std::rethrow_exception(error);
  } catch (const Error& e) {
    return e.what();
  } catch (const std::bad_alloc& e) {
    return WithDetail("Программе не хватило памяти", e.what());
  } catch (const std::system_error& e) {
    // Derives from std::exception, so below that clause this one would never be reached.
    return WithDetail("Системная функция сообщила об ошибке", e.what());
  } catch (const std::exception& e) {
    return WithDetail("Внутренняя ошибка программы", e.what());
  } catch (...) {
    return "Неизвестная ошибка";
  }
}

}  // namespace zalmo::platform

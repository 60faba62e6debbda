/*
 * Builds the Russian messages for failed file operations and throws them as FileError. An errno or
 * a stat() mode is first turned into a short cause, which is then set after the quoted path in a
 * read or write sentence. The throwing functions pass on the path and, where there is one, the
 * errno, so a catcher can test the failure without parsing text. The functions share no mutable
 * state.
 */
#include "platform/fileerror.h"

#include <sys/stat.h>

#include <cerrno>

namespace zalmo::platform {

std::string QuotedPath(const std::filesystem::path& path) {
  std::string quoted("«");  // appended: gcc 12 warns falsely (-Wrestrict) on "«" + s
  quoted += path.string();
  quoted += "»";
  return quoted;
}

// Each cause is a lower-case fragment without a full stop, because it ends a sentence after a
// colon. On Linux some errno names share a value (EAGAIN and EWOULDBLOCK, EOPNOTSUPP and ENOTSUP),
// so a case added for the second name would not compile.
std::string FileErrorCause(int error) {
  switch (error) {
    case ENOENT: return "не найден";
    case EACCES:
    case EPERM: return "нет доступа";
    case EISDIR: return "это папка, а не файл";
    case ENOTDIR: return "в пути к нему файл, а не папка";
    case ENOSPC: return "на диске нет места";
    case EDQUOT: return "превышена дисковая квота";
    case EFBIG: return "превышен допустимый размер файла";
    case EROFS: return "диск доступен только для чтения";
    case EIO: return "ошибка ввода-вывода";
    case ELOOP: return "слишком много символических ссылок";
    case ENXIO: return "нет такого устройства или адреса";
    case ENODEV: return "нет такого устройства";
    case ENOMEDIUM: return "в устройстве нет носителя";
    case EEXIST: return "файл с таким именем уже есть";
    case ENAMETOOLONG: return "слишком длинное имя";
    case EMFILE: return "программа открыла слишком много файлов";
    case ENFILE: return "в системе открыто слишком много файлов";
    case ENOMEM: return "не хватило памяти";
    case EAGAIN: return "файл временно недоступен";
    case EBUSY: return "файл или устройство заняты";
    case ETXTBSY: return "файл занят запущенной программой";
    case EINTR: return "действие прервано сигналом";
    case EBADF: return "неверный дескриптор файла";
    case EFAULT: return "неверный адрес в памяти";
    case EINVAL: return "недопустимое действие для этого файла";
    case EOVERFLOW: return "файл слишком велик для этого действия";
    case EXDEV: return "файлы на разных файловых системах";
    case EMLINK: return "у файла слишком много ссылок";
    case ENOTEMPTY: return "папка не пуста";
    case ESTALE: return "файл на сетевом диске больше не доступен";
    case EOPNOTSUPP: return "файловая система не поддерживает это действие";
    case ENOSYS: return "система не поддерживает это действие";
    case ENOLCK: return "в системе нет свободных блокировок файлов";
    case EDEADLK: return "блокировка привела бы к взаимной блокировке";
    case ESPIPE: return "в этом файле нельзя перейти к нужному месту";
    case EPIPE: return "канал закрыт с другой стороны";
    case ETIMEDOUT: return "время ожидания истекло";
    case ENOTCONN: return "нет связи с файловой системой";
    case EREMOTEIO: return "ошибка ввода-вывода на удалённом диске";
    case EUCLEAN: return "файловая система повреждена";
    case ECANCELED: return "действие отменено";
    // Any unlisted value keeps its number in the text: 200 gives «системная ошибка номер 200».
    default: return "системная ошибка номер " + std::to_string(error);
  }
}

std::string NotRegularCause(mode_t mode) {
  // Borrows the EISDIR text, so a folder is described alike whether stat() or a failed call
  // revealed it.
  return S_ISDIR(mode) ? FileErrorCause(EISDIR) : "это не обычный файл";
}

namespace {

std::string ReadFailure(const std::filesystem::path& path, const std::string& cause) {
  return "Не удалось прочитать файл " + QuotedPath(path) + ": " + cause;
}

}  // namespace

std::string WriteFailure(const std::filesystem::path& path, const std::string& cause) {
  return "Не удалось записать файл " + QuotedPath(path) + ": " + cause;
}

// The errno comes in as a value, so building the strings here cannot overwrite it.
void ThrowReadError(const std::filesystem::path& path, int error) {
  if (error == ENOENT) throw FileError("Файл " + QuotedPath(path) + " не найден", path, error);
  throw FileError(ReadFailure(path, FileErrorCause(error)), path, error);
}

void ThrowWriteError(const std::filesystem::path& path, int error) {
  // A write can normally create a missing file, so ENOENT is blamed on the folder; the general «не
  // найден» would seem to mean the file itself.
  const std::string cause = error == ENOENT ? "папка не найдена" : FileErrorCause(error);
  throw FileError(WriteFailure(path, cause), path, error);
}

void ThrowNotRegular(const std::filesystem::path& path, mode_t mode, bool writing) {
  const std::string cause = NotRegularCause(mode);
  const int error = S_ISDIR(mode) ? EISDIR : 0;
  throw FileError(writing ? WriteFailure(path, cause) : ReadFailure(path, cause), path, error);
}

namespace {

std::string Bytes(std::size_t n) {
  const std::size_t last = n % 10;
  const std::size_t lastTwo = n % 100;
  // Russian takes «байта» after a last digit of 2 to 4, except after 12 to 14. So 22 gives «22
  // байта», but 112 has the last two digits 12 and gives «112 байт»; 21 also gives «байт».
  const bool few = last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14);
  return std::to_string(n) + (few ? " байта" : " байт");
}

}  // namespace

void ThrowShortFile(const std::filesystem::path& path, std::size_t got, std::size_t wanted) {
  // Only the first number carries the noun: 3 of 16 reads «3 байта вместо 16».
  throw FileError("Файл " + QuotedPath(path) + " короче, чем нужно: " + Bytes(got) + " вместо " +
                      std::to_string(wanted),
                  path);
}

}  // namespace zalmo::platform

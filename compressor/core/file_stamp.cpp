/*
 * Wraps the DOS handle calls, turning a refused stamp into -1.
 */
#include "file_stamp.h"

namespace kwendar {

std::int16_t readFileStamp(DosHandles& dos, DosHandle handle, FileStamp& stamp) {
  // Filled first, so a failed call cannot disturb the caller's stamp.
  FileStamp found;
  if (dos.getTimeDate(handle, found) != 0) return -1;
  stamp = found;
  return 0;
}

DosHandle duplicateHandle(DosHandles& dos, DosHandle handle) {
  return dos.duplicate(handle);
}

std::int16_t applyFileStamp(DosHandles& dos, DosHandle handle, FileStamp stamp) {
  // Stamping needs the handle open, so the close comes after.
  if (dos.setTimeDate(handle, stamp) != 0) return -1;
  dos.close(handle);
  return 0;
}

}  // namespace kwendar

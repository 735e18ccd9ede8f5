// Linked into every web form (--js-library). The runtime's truncate calls
// take the new length as two 32-bit halves and keep only the low one, so a
// file made 4 GiB + 14 bytes long came out 14 bytes long. Here both halves
// count. The rest of each call is as the runtime has it: the same file
// system call, and a failure returned as the negated errno.
function fileLengthOf(low, high) {
  return (low >>> 0) + high * 4294967296;
}

mergeInto(LibraryManager.library, {
  $fileLengthOf: fileLengthOf,
  __syscall_truncate64__deps: ["$SYSCALLS", "$FS", "$fileLengthOf"],
  __syscall_truncate64: function (path, low, high) {
    try {
      FS.truncate(SYSCALLS.getStr(path), fileLengthOf(low, high));
      return 0;
    } catch (e) {
      if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
  __syscall_ftruncate64__deps: ["$SYSCALLS", "$FS", "$fileLengthOf"],
  __syscall_ftruncate64: function (fd, low, high) {
    try {
      FS.ftruncate(fd, fileLengthOf(low, high));
      return 0;
    } catch (e) {
      if (typeof FS == "undefined" || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
});

// The page's build: flushing a file (fsync, which the DOS commit of a new library calls) waits
// until drive C: is in browser storage. Browser storage that is full or refused fails the flush
// with ENOSPC, so the program reports it as the full disk it stands for, and the library it was
// replacing stays as it was. Linked with --js-library; it takes the place of the runtime's own
// fd_sync, which would only say "done".
mergeInto(LibraryManager.library, {
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return Asyncify.handleSleep(function (wakeUp) {
      var page = Module['vekPage'];
      if (!page || !page.storageCommit) {
        wakeUp(0);
        return;
      }
      page.storageCommit().then(function () {
        wakeUp(0);
      }, function () {
        wakeUp({{{ cDefine('ENOSPC') }}});
      });
    });
  },
});

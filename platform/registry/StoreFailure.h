#pragma once
// A registry store that cannot be used, met by code that speaks in run-time errors. The store
// raises registry::StoreError from one place (its file's failure path); each layer turns it into
// its own error at the places where it catches a failed run, and there only:
//   nalto          Main: the "Error " box naming the store, exit status 1
//   tandrel-reg    run: "tandrel-reg: <the store's message>" on standard error, exit status 1
//   SysRefresh     the run's timer and the start (caughtRuntimeError): told on standard error
//   KVBatch        cBatch::Process (caughtRuntimeError): logged and shown as any run-time error
//   ZoViewerSvr    main, around the start: told on standard error, exit status 1; the
//                  recent-file list keeps itself to the run when the store fails later

#include "platform/error/RuntimeError.h"

namespace registry {

// Inside a catch: the exception being handled as a run-time error. A StoreError becomes 75
// "Path/File access error" followed by the store's message; a run-time error stays as it is;
// anything else is thrown on.
rt::RuntimeError caughtRuntimeError();

}  // namespace registry

#pragma once
// tandrel-sign: Ed25519 keys for people who publish update packages, signatures beside the
// files they sign, and the check that the machine's trusted keys accept them. A signature binds
// the file's bytes to its name and, for a package, to the client code and version it is offered
// for (platform/trust/SignedStatement.h).
//
//   tandrel-sign keygen KEYFILE        new private key, PEM, mode 0600; prints its public key line
//   tandrel-sign pubkey KEYFILE        prints the public key line of a PEM private key
//   tandrel-sign sign KEYFILE FILE...  writes FILE.sig beside each FILE, signed under its name
//   tandrel-sign sign --client CODE --version VERSION KEYFILE PACKAGE...
//                                      the same for update packages offered for CODE and VERSION
//   tandrel-sign verify FILE...        checks each FILE against FILE.sig and the trusted keys as
//                                      if fetched under its name, and shows what it is signed as
//   tandrel-sign --help                the usage, on standard output

#include <QStringList>
#include <QTextStream>

// The exit status: 0 done, 1 a failure or a signature that does not hold (one line on `err`
// naming the file), 2 usage. Paths are the host's own.
int runSignTool(const QStringList& arguments, QTextStream& out, QTextStream& err);

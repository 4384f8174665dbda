/*
 * Carries out the commands of tandrel-sign: runSignTool picks the form from the arguments and
 * calls one method of Tool. Tool writes results to out and each failure as one line on err. keygen
 * creates a PEM private key and prints its public key line, and pubkey prints the public key of an
 * existing one. sign writes, beside each file, a signature over its contents, the name it is
 * published under, and an optional client code and version. verify checks each file with its
 * signature and shows the statement. Status is 0 when all succeed, 1 when any file fails (the
 * others are still processed), 2 when no form fits.
 */
#include "tools/sign/SignTool.h"

#include "platform/trust/Ed25519.h"
#include "platform/trust/SignatureCheck.h"
#include "platform/fs/Files.h"
#include "platform/process/UsageSwitch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {

constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;

const char* const UsageText =
    "usage: tandrel-sign keygen KEYFILE\n"
    "       tandrel-sign pubkey KEYFILE\n"
    "       tandrel-sign sign KEYFILE FILE...\n"
    "       tandrel-sign sign --client CODE --version VERSION KEYFILE PACKAGE...\n"
    "       tandrel-sign verify FILE...\n";

class Tool {
public:
    // Only references are kept, so both streams must outlive the Tool.
    Tool(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

    int keygen(const QString& keyFile)
    {
        const QByteArray pem = trust::newPrivateKeyPem();
        QFile file(keyFile);
        // NewOnly: an existing key is never overwritten, not even by a race.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(keyFile, file.exists() ? QStringLiteral("already exists") : file.errorString());
        // An empty pem means no key was made. The file is removed so a later keygen is not refused
        // with "already exists".
        if (pem.isEmpty() || file.write(pem) != pem.size() || !file.flush()) {
            file.remove();
            return fail(keyFile, QStringLiteral("cannot write the key"));
        }
        out_ << trust::toLine(trust::publicKeyOf(pem)) << '\n';
        return Done;
    }

    int pubkey(const QString& keyFile)
    {
        const std::optional<QByteArray> pem = privateKey(keyFile);
        if (!pem)
            return Failed;
        out_ << trust::toLine(trust::publicKeyOf(*pem)) << '\n';
        return Done;
    }

    // Each file is signed under its own name, as it is published; a package with its offer.
    int sign(const QString& keyFile, const QStringList& files, const QString& clientCode, const QString& version)
    {
        const std::optional<QByteArray> pem = privateKey(keyFile);
        if (!pem)
            return Failed;
        // Once a file fails the status stays Failed, and the remaining files are still signed.
        int status = Done;
        for (const QString& name : files) {
            const std::optional<QByteArray> data = contents(name);
            if (!data) {
                status = Failed;
                continue;
            }
            // Only the file name without its folder goes into the statement, because that is the
            // name it is published under.
            const trust::Statement statement = trust::statementOf(*data, QFileInfo(name).fileName(), clientCode, version);
            if (const QString fault = trust::statementFault(statement); !fault.isEmpty()) {
                status = fail(name, fault);
                continue;
            }
            // The signature file is replaced only once it is written whole, so a failed write
            // leaves any earlier signature as it was.
            QSaveFile signature(name + trust::SignatureSuffix);
            const QByteArray bytes = trust::signatureFile(statement, *pem);
            if (!signature.open(QIODevice::WriteOnly) || signature.write(bytes) != bytes.size()
                || !fs::commitWhole(signature))
                status = fail(name + trust::SignatureSuffix, signature.errorString());
        }
        return status;
    }

    // Each file as it would be taken when fetched under its own name: the statement, when a
    // trusted key made it, and why the file would be refused.
    int verify(const QStringList& files)
    {
        int status = Done;
        for (const QString& name : files) {
            // Both reads here only report an unreadable file. If the file itself fails, its
            // signature is not tried, so there is one line per file.
            if (!contents(name) || !contents(name + trust::SignatureSuffix)) {
                status = Failed;
                continue;
            }
            // The file is checked under its own name only, with an empty client code and version.
            const trust::Verdict verdict = trust::checkSignedFile(name, {QFileInfo(name).fileName(), {}, {}});
            // The statement is shown whenever one could be read, even if the file is then refused.
            if (verdict.statement)
                show(name, *verdict.statement);
            if (!verdict.trusted())
                status = fail(name, verdict.why);
        }
        return status;
    }

private:
    void show(const QString& name, const trust::Statement& statement)
    {
        out_ << name << ":\n";
        const QList<QByteArray> lines = trust::statementText(statement).split('\n');
        // The first and last pieces of the statement text are dropped and the rest indented by two
        // spaces. A text of four lines shows its middle two.
        for (const QByteArray& line : lines.mid(1, lines.size() - 2))
            out_ << "  " << QString::fromUtf8(line) << '\n';
    }

    int fail(const QString& name, const QString& why)
    {
        err_ << "tandrel-sign: " << name << ": " << why << '\n';
        return Failed;
    }

    std::optional<QByteArray> contents(const QString& name)
    {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(name, file.errorString());
            return std::nullopt;
        }
        return file.readAll();
    }

    std::optional<QByteArray> privateKey(const QString& keyFile)
    {
        std::optional<QByteArray> pem = contents(keyFile);
        // A read failure was already reported by contents. A file that reads but gives no public
        // key is reported here instead.
        if (pem && trust::publicKeyOf(*pem).isEmpty()) {
            fail(keyFile, QStringLiteral("not an Ed25519 private key in PEM form"));
            return std::nullopt;
        }
        return pem;
    }

    QTextStream& out_;
    QTextStream& err_;
};

}  // namespace

int runSignTool(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (proc::asksForUsage(arguments)) {
        out << UsageText;
        return Done;
    }
    Tool tool(out, err);
    const QString command = arguments.value(0);
    const qsizetype count = arguments.size();
    if (command == u"keygen" && count == 2)
        return tool.keygen(arguments[1]);
    if (command == u"pubkey" && count == 2)
        return tool.pubkey(arguments[1]);
    // The full form needs at least 7 arguments: for sign --client C --version V KEY P, the key is
    // at index 5 and packages start at 6.
    if (command == u"sign" && count >= 7 && arguments[1] == u"--client" && arguments[3] == u"--version")
        return tool.sign(arguments[5], arguments.mid(6), arguments[2], arguments[4]);
    // A sign whose second argument starts with "--" but does not fit the full form falls through
    // to the usage text.
    if (command == u"sign" && count >= 3 && !arguments[1].startsWith(u"--"))
        return tool.sign(arguments[1], arguments.mid(2), {}, {});
    if (command == u"verify" && count >= 2)
        return tool.verify(arguments.mid(1));
    err << UsageText;
    return Usage;
}

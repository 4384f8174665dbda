/*
 * Loads the run's batch configuration XML into a DOM document and keeps its root and every BATCH
 * element in document order. All lookups then go through FindElement, which GetValue and
 * GetAttribute share. LoadConfig must come first: until one succeeds, the stored root and list are
 * empty, so every lookup finds a null element and reads as empty text.
 */
#include "batch/cBatchConfig.h"

#include "batch/ClientData.h"
#include "batch/DomLookup.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "update_service/registry/UniversalFunctions.h"

#include <QDomNodeList>
#include <QFile>

namespace {

QString configPath()
{
    // With application folder C:\App and client code ABC this gives
    // C:\App\ABC\xml\batchconfig.xml; an empty application folder leaves a path that starts with a
    // backslash.
    return UniversalFunctions::GetAppPath() + u'\\' + ClientData::ClientCode + QStringLiteral("\\xml\\batchconfig.xml");
}

// The file's bytes, or a null array when it cannot be read (a drive that is not mapped included).
QByteArray readConfigFile()
{
    // A run-time error raised while mapping the path becomes a null array, so LoadConfig reports a
    // load failure instead of the error ending the run.
    try {
        QFile file(fs::toHostPath(configPath()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

}  // namespace

QString cBatchConfig::ConfigFileDescription()
{
    if (!UniversalFunctions::GetAppPath().isEmpty())
        return configPath();
    return configPath() + QStringLiteral(" (no ApplicationPath in HKEY_LOCAL_MACHINE\\") + UniversalFunctions::ProductSettingsKey
        + u')';
}

bool cBatchConfig::LoadConfig()
{
    // Cleared first so that a failed reload keeps no batches from an earlier load.
    document_ = QDomDocument();
    root_ = QDomElement();
    batches_.clear();

    const QByteArray content = readConfigFile();
    // A DOCTYPE is read but never checked against the grammar it names: well-formedness is the test.
    QDomDocument document;
    if (content.isNull() || !document.setContent(content))
        return true;
    const QDomElement root = document.documentElement();
    // elementsByTagName searches every depth below the root, so nested BATCH elements count too,
    // in document order.
    const QDomNodeList batches = root.elementsByTagName(QStringLiteral("BATCH"));
    if (batches.isEmpty())
        return true;

    document_ = document;
    root_ = root;
    for (int i = 0; i < batches.size(); ++i)
        batches_.append(batches.item(i).toElement());
    return false;
}

qint32 cBatchConfig::BatchCount() const
{
    return static_cast<qint32>(batches_.size());
}

QDomElement cBatchConfig::FindElement(qint32 batchIndex, const QString& tagName, qint32 occurrence) const
{
    // Index 0 reads below the root, and other indexes shift down by one: FindElement(2, tag, 1)
    // searches batches_[1], and an index equal to BatchCount is still in range.
    if (batchIndex == 0)
        return DomLookup::nthElement(root_, tagName, occurrence);
    if (batchIndex < 0 || batchIndex > batches_.size())
        return {};
    return DomLookup::nthElement(batches_[batchIndex - 1], tagName, occurrence);
}

QString cBatchConfig::GetValue(qint32 batchIndex, const QString& tagName, qint32 occurrence) const
{
    return DomLookup::textOf(FindElement(batchIndex, tagName, occurrence));
}

QString cBatchConfig::GetAttribute(qint32 batchIndex, const QString& tagName, const QString& attributeName,
                                   qint32 occurrence) const
{
    return DomLookup::attributeOf(FindElement(batchIndex, tagName, occurrence), attributeName);
}

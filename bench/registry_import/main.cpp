// `tandrel-reg import` against the `sqlite3` shell importing the same rows into tables of the
// registry store's shape, each into a new file in the machine store's journal mode, each in one
// transaction, taking turns. Prints the median wall time of each, the values per second and the
// ratio. Not a test.
//
//   registry_import_bench [--rounds N] [--values N] [--per-key N] [--dir HOSTFOLDER]
//
// The export file holds N values (by default 300,000), --per-key to a key (default 100), half
// of them texts and half numbers, below HKEY_LOCAL_MACHINE\SOFTWARE\Bench. Both runs include
// the program's start, the reading of its input and the making of the file.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The value's text, as the export file and the SQL both carry it.
QByteArray textOf(int value)
{
    return "text of value " + QByteArray::number(value);
}

// The export file and the SQL script that makes the same rows: the store's two tables, the
// roots, SOFTWARE and Bench, then one key and its values after the other.
void writeInputs(const QString& exportPath, const QString& sqlPath, int values, int perKey)
{
    QByteArray file = "; tandrel-reg export 2\n";
    QByteArray sql = "PRAGMA journal_mode=DELETE;\nBEGIN;\n"
                     "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
                     " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));\n"
                     "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
                     " type INTEGER NOT NULL, data BLOB NOT NULL, text TEXT, PRIMARY KEY(key, folded)) WITHOUT ROWID;\n"
                     "INSERT INTO keys VALUES (1, 0, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
                     " (2, 0, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
                     " (3, 1, 'SOFTWARE', 'SOFTWARE'), (4, 3, 'Bench', 'BENCH');\n";
    int keyId = 4;
    for (int value = 0; value < values; ++value) {
        if (value % perKey == 0) {
            const QByteArray name = "Key" + QByteArray::number(value / perKey);
            file += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench\\" + name + "]\n";
            sql += "INSERT INTO keys VALUES (" + QByteArray::number(++keyId) + ", 4, '" + name + "', '"
                + name.toUpper() + "');\n";
        }
        const QByteArray name = "Value" + QByteArray::number(value);
        const QByteArray row = "INSERT INTO vals VALUES (" + QByteArray::number(keyId) + ", '" + name + "', '"
            + name.toUpper() + "', ";
        if (value % 2) {
            file += '"' + name + "\"=REG_DWORD:0x" + QByteArray::number(value, 16).rightJustified(8, '0') + '\n';
            QByteArray bytes(4, '\0');
            for (int i = 0; i < 4; ++i)
                bytes[i] = char((value >> (8 * i)) & 0xFF);
            sql += row + "4, X'" + bytes.toHex() + "', NULL);\n";
        } else {
            file += '"' + name + "\"=REG_SZ:\"" + textOf(value) + "\\x00\"\n";
            sql += row + "1, X'" + (textOf(value) + '\0').toHex() + "', '" + textOf(value) + "' || char(0));\n";
        }
    }
    sql += "PRAGMA user_version = 2;\nCOMMIT;\n";
    QFile exportFile(exportPath);
    QFile sqlFile(sqlPath);
    if (!exportFile.open(QIODevice::WriteOnly) || exportFile.write(file) != file.size() || !sqlFile.open(QIODevice::WriteOnly)
        || sqlFile.write(sql) != sql.size()) {
        std::fprintf(stderr, "cannot write the inputs\n");
        std::exit(1);
    }
}

// The wall time of a program run to its end with status 0, in seconds.
double timeProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

// The middle one of the values (the upper of the two middle ones for an even count).
double median(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOptions({{u"rounds"_qs, u"rounds to take the median of"_qs, u"N"_qs, u"3"_qs},
                        {u"values"_qs, u"values in the file"_qs, u"N"_qs, u"300000"_qs},
                        {u"per-key"_qs, u"values to a key"_qs, u"N"_qs, u"100"_qs},
                        {u"dir"_qs, u"where the files are made"_qs, u"HOSTFOLDER"_qs, QDir::tempPath()}});
    options.process(application);
    const int rounds = options.value(u"rounds"_qs).toInt();
    const int values = options.value(u"values"_qs).toInt();
    const int perKey = options.value(u"per-key"_qs).toInt();
    const QString base = options.value(u"dir"_qs);
    if (rounds < 1 || values < 1 || perKey < 1) {
        std::fprintf(stderr, "--rounds, --values and --per-key take numbers from 1\n");
        return 2;
    }
    QTemporaryDir work(base + QStringLiteral("/registry_import_bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    const QString exportPath = work.filePath(QStringLiteral("values.reg"));
    const QString sqlPath = work.filePath(QStringLiteral("values.sql"));
    writeInputs(exportPath, sqlPath, values, perKey);
    std::printf("%d values, %d to a key, in %s\n\n", values, perKey, qPrintable(work.path()));

    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TANDREL_REGISTRY"));
        environment.insert(QStringLiteral("TANDREL_MACHINE_REGISTRY"), work.filePath(QStringLiteral("store%1.db").arg(round)));
        const auto importOurs = [&] {
            ours.push_back(timeProgram(QStringLiteral(TANDREL_REG_PROGRAM), {QStringLiteral("import"), exportPath}, environment));
        };
        const auto importTheirs = [&] {
            theirs.push_back(timeProgram(QStringLiteral("sqlite3"),
                                         {work.filePath(QStringLiteral("peer%1.db").arg(round)), u".read "_qs + sqlPath},
                                         environment));
        };
        // Each side goes first in every other round, so that a change in the machine's load
        // weighs on both alike.
        if (round % 2) {
            importTheirs();
            importOurs();
        } else {
            importOurs();
            importTheirs();
        }
    }
    const double ourWall = median(ours);
    const double theirWall = median(theirs);
    std::printf("medians of %d rounds\n", rounds);
    std::printf("tandrel-reg import   wall %8.3f s   %10.0f values/s\n", ourWall, values / ourWall);
    std::printf("sqlite3 .read        wall %8.3f s   %10.0f values/s\n", theirWall, values / theirWall);
    std::printf("ratio                wall %8.2f\n", ourWall / theirWall);
    return 0;
}

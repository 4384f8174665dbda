/*
 * Checks com::call, com::getProperty and com::setProperty against Sample, a plain QObject whose
 * invokable methods and properties stand for a component's members. Names match ignoring case,
 * arguments are converted to the parameter types, and by-reference parameters write their new
 * values back into the caller's list. Whatever the object does not expose as an invokable method
 * or property raises 438: unknown names, wrong argument counts, unconvertible values, signals and
 * QObject's own slots. A member's own RuntimeError passes through unchanged, and a null object
 * raises 91.
 */
#include "platform/com/Com.h"

#include <gtest/gtest.h>

namespace {

class Sample : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(int Size READ size)
    Q_PROPERTY(QVariant Tag MEMBER tag_)

public:
    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // Size has no WRITE accessor, so writing it must fail; it always reads 7.
    int size() const { return 7; }

    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    // The default "-" fills a missing second argument: Join("a") gives "a-".
    Q_INVOKABLE QString Join(const QString& a, const QString& b = QStringLiteral("-")) { return a + b; }
    // Both parameters are non-const references, so both list entries receive the swapped values.
    Q_INVOKABLE void Swap(QString& a, QString& b) { std::swap(a, b); }
    // "1.5" converts to 1.5 and is doubled to 3.0, which goes back into the list as a double,
    // while out becomes the text "filled".
    Q_INVOKABLE bool Fill(QVariant& out, double& number)
    {
        out = QStringLiteral("filled");
        number *= 2;
        return true;
    }
    Q_INVOKABLE QVariant Echo(const QVariant& value) { return value; }
    Q_INVOKABLE QString Describe() const { return QStringLiteral("sample ") + name_; }
    // The number chosen by the caller lets a test check that it arrives unchanged.
    Q_INVOKABLE void Raise(int number) { throw rt::RuntimeError(number, QStringLiteral("raised"), QStringLiteral("Sample")); }

signals:
    // The signal appears in the meta-object but must not be callable as a member.
    void Changed();

private:
    QString name_;
    QVariant tag_;
};

TEST(DispatchTest, MethodsByNameInAnyCaseWithConvertedArguments)
{
    Sample sample;
    // The names differ in case only; "2" and 3.0 both convert to the int parameters.
    EXPECT_EQ(com::call(&sample, QStringLiteral("add"), {2, 3}), QVariant(5));
    EXPECT_EQ(com::call(&sample, QStringLiteral("ADD"), {QStringLiteral("2"), 3.0}), QVariant(5));
    EXPECT_EQ(com::call(&sample, QStringLiteral("Add"), {QVariant(), 4}), QVariant(4));  // Empty is 0
    EXPECT_EQ(com::call(&sample, QStringLiteral("Echo"), {QStringLiteral("x")}), QVariant(QStringLiteral("x")));
    // A void method gives an empty QVariant.
    EXPECT_EQ(com::call(&sample, QStringLiteral("Swap"), {QStringLiteral("a"), QStringLiteral("b")}), QVariant());
}

TEST(DispatchTest, DefaultArgumentsMayBeLeftOut)
{
    Sample sample;
    EXPECT_EQ(com::call(&sample, QStringLiteral("Join"), {QStringLiteral("a")}), QVariant(QStringLiteral("a-")));
    EXPECT_EQ(com::call(&sample, QStringLiteral("Join"), {QStringLiteral("a"), QStringLiteral("b")}),
              QVariant(QStringLiteral("ab")));
}

TEST(DispatchTest, ByReferenceArgumentsComeBackChangedAndByValueOnesDoNot)
{
    Sample sample;
    QVariantList swapped{QStringLiteral("left"), QStringLiteral("right")};
    com::call(&sample, QStringLiteral("swap"), swapped);
    EXPECT_EQ(swapped, QVariantList({QStringLiteral("right"), QStringLiteral("left")}));

    QVariantList filled{QVariant(), QStringLiteral("1.5")};
    EXPECT_EQ(com::call(&sample, QStringLiteral("Fill"), filled), QVariant(true));
    EXPECT_EQ(filled[0], QVariant(QStringLiteral("filled")));
    EXPECT_EQ(filled[1], QVariant(3.0));

    QVariantList added{QStringLiteral("2"), 3};
    com::call(&sample, QStringLiteral("Add"), added);
    // Add takes its parameters by value, so the list keeps its original entries, including the
    // string "2" rather than a converted 2.
    EXPECT_EQ(added, QVariantList({QStringLiteral("2"), 3}));
}

TEST(DispatchTest, PropertiesReadAndWrittenByName)
{
    Sample sample;
    com::setProperty(&sample, QStringLiteral("name"), QStringLiteral("first"));
    EXPECT_EQ(sample.name(), QStringLiteral("first"));
    EXPECT_EQ(com::getProperty(&sample, QStringLiteral("NAME")), QVariant(QStringLiteral("first")));
    com::setProperty(&sample, QStringLiteral("Name"), 12);
    // The int 12 is converted to the text "12" that setName takes.
    EXPECT_EQ(sample.name(), QStringLiteral("12"));
    EXPECT_EQ(com::getProperty(&sample, QStringLiteral("Size")), QVariant(7));
    com::setProperty(&sample, QStringLiteral("Tag"), 2.5);
    // Tag holds a QVariant, so the double 2.5 is stored and read back as it is.
    EXPECT_EQ(com::getProperty(&sample, QStringLiteral("tag")), QVariant(2.5));
}

TEST(DispatchTest, APropertyAnswersACallAndAMethodAnswersARead)
{
    Sample sample;
    sample.setName(QStringLiteral("x"));
    // A property called without arguments gives its value, and a method read as a property is
    // called with none.
    EXPECT_EQ(com::call(&sample, QStringLiteral("Name")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(com::getProperty(&sample, QStringLiteral("describe")), QVariant(QStringLiteral("sample x")));
}

TEST(DispatchTest, WhatTheObjectDoesNotSupportRaises438)
{
    Sample sample;
    const QList<std::pair<QString, QVariantList>> calls{
        {QStringLiteral("Missing"), {}},
        {QStringLiteral("Add"), {1}},                          // too few arguments
        {QStringLiteral("Add"), {1, 2, 3}},                    // too many
        {QStringLiteral("Add"), {QStringLiteral("abc"), 2}},   // no number
        {QStringLiteral("Name"), {1}},                         // a property takes no arguments
        {QStringLiteral("Changed"), {}},                       // signals are no members
        {QStringLiteral("deleteLater"), {}},                   // nor are QObject's own
    };
    // Each entry must fail with 438 and the standard description of that number.
    for (const auto& [name, args] : calls) {
        try {
            com::call(&sample, name, args);
            ADD_FAILURE() << name.toStdString() << " was called";
        } catch (const rt::RuntimeError& error) {
            EXPECT_EQ(error.number(), 438) << name.toStdString();
            EXPECT_EQ(error.description(), QStringLiteral("Object doesn't support this property or method"));
        }
    }
    // True only for a RuntimeError with number 438; no error, or an error with another number,
    // gives false.
    const auto raises438 = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const rt::RuntimeError& error) {
            return error.number() == 438;
        }
        return false;
    };
    EXPECT_TRUE(raises438([&] { com::getProperty(&sample, QStringLiteral("Missing")); }));
    EXPECT_TRUE(raises438([&] { com::getProperty(&sample, QStringLiteral("Add")); }));
    // Size is read-only, so writing it must raise 438.
    EXPECT_TRUE(raises438([&] { com::setProperty(&sample, QStringLiteral("Size"), 3); }));
    EXPECT_TRUE(raises438([&] { com::setProperty(&sample, QStringLiteral("Missing"), 3); }));
    EXPECT_TRUE(raises438([&] { com::setProperty(&sample, QStringLiteral("Describe"), 3); }));
    // Failed writes must not have left dynamic properties behind, as QObject::setProperty creates
    // them for unknown names.
    EXPECT_TRUE(sample.dynamicPropertyNames().isEmpty());
}

TEST(DispatchTest, ARuntimeErrorOfTheMemberPassesThrough)
{
    Sample sample;
    try {
        // 1004 is not among the system's own numbers, so it can only come from the member itself.
        com::call(&sample, QStringLiteral("Raise"), {1004});
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), 1004);
        EXPECT_EQ(error.description(), QStringLiteral("raised"));
        EXPECT_EQ(error.source(), QStringLiteral("Sample"));
    }
}

TEST(DispatchTest, ANullObjectRaises91)
{
    try {
        com::call(nullptr, QStringLiteral("Add"), {1, 2});
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        // A null object raises ObjectNotSet instead of NoSuchMember.
        EXPECT_EQ(error.number(), 91);
    }
}

}  // namespace

#include "DispatchTest.moc"

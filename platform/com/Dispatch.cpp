// Late-bound calls: members found by name, as the dispatch interface of a class.
//
// The meta-call is made through the object's own qt_metacall with an argument array built
// here: that is what lets a by-reference argument come back changed, and what lets a
// rt::RuntimeError thrown by the member unwind through our frames and the class's moc code only.

#include "platform/com/Com.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <optional>
#include <vector>

namespace com {

namespace {

[[noreturn]] void noSuchMember()
{
    rt::raise(rt::err::NoSuchMember);
}

void requireObject(const QObject* object)
{
    if (!object)
        rt::raise(rt::err::ObjectNotSet);
}

bool isNamed(const QByteArray& memberName, const QString& name)
{
    return QString::fromLatin1(memberName).compare(name, Qt::CaseInsensitive) == 0;
}

bool isVariant(QMetaType type) { return type == QMetaType::fromType<QVariant>(); }

// A value as a meta-call passes it: held in a QVariant of the member's type and addressed by
// its data, or the QVariant itself when the member's type is QVariant.
void* addressOf(QVariant& holder, QMetaType type) { return isVariant(type) ? &holder : holder.data(); }

// `value` as the member's type; Empty becomes the type's default value.
std::optional<QVariant> convertTo(const QVariant& value, QMetaType type)
{
    if (isVariant(type))
        return value;
    if (!value.isValid())
        return QVariant(type);
    QVariant converted = value;
    if (!converted.convert(type))
        return std::nullopt;
    return converted;
}

struct PreparedCall {
    int index = -1;
    QMetaType resultType;
    QVariant result;
    std::vector<QMetaType> types;
    std::vector<QVariant> arguments;
    std::vector<bool> byReference;
};

// The call, when `method` takes this many arguments and each converts to its parameter.
// Moc names a non-const reference parameter "T&" and registers no type for it.
std::optional<PreparedCall> prepare(const QMetaMethod& method, const QVariantList& args)
{
    if (method.parameterCount() != args.size())
        return std::nullopt;
    PreparedCall call;
    call.index = method.methodIndex();
    call.resultType = method.returnMetaType();
    if (!call.resultType.isValid())
        return std::nullopt;
    for (int i = 0; i < method.parameterCount(); ++i) {
        QByteArray typeName = method.parameterTypeName(i);
        const bool byReference = typeName.endsWith('&');
        if (byReference)
            typeName.chop(1);
        const QMetaType type = byReference ? QMetaType::fromName(typeName) : method.parameterMetaType(i);
        if (!type.isValid())
            return std::nullopt;
        std::optional<QVariant> argument = convertTo(args[i], type);
        if (!argument)
            return std::nullopt;
        call.types.push_back(type);
        call.arguments.push_back(std::move(*argument));
        call.byReference.push_back(byReference);
    }
    return call;
}

QVariant invoke(QObject* object, PreparedCall& call, QVariantList& args)
{
    std::vector<void*> argv;
    if (call.resultType.id() == QMetaType::Void) {
        argv.push_back(nullptr);
    } else {
        if (!isVariant(call.resultType))
            call.result = QVariant(call.resultType);
        argv.push_back(addressOf(call.result, call.resultType));
    }
    for (size_t i = 0; i < call.arguments.size(); ++i)
        argv.push_back(addressOf(call.arguments[i], call.types[i]));
    object->qt_metacall(QMetaObject::InvokeMetaMethod, call.index, argv.data());
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        if (call.byReference[i])
            args[qsizetype(i)] = call.arguments[i];
    }
    return call.result;
}

// Calls the public method of that name that takes these arguments; the most derived class's
// first. Nothing when the object has no such method.
std::optional<QVariant> callMethod(QObject* object, const QString& name, QVariantList& args)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodCount() - 1; i >= QObject::staticMetaObject.methodCount(); --i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal
            || !isNamed(method.name(), name))
            continue;
        if (std::optional<PreparedCall> call = prepare(method, args))
            return invoke(object, *call, args);
    }
    return std::nullopt;
}

QMetaProperty findProperty(const QObject* object, const QString& name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->propertyCount() - 1; i >= QObject::staticMetaObject.propertyCount(); --i) {
        if (isNamed(meta->property(i).name(), name))
            return meta->property(i);
    }
    return {};
}

// The argument array of a property meta-call, laid out as QMetaProperty lays it out.
void propertyCall(QObject* object, QMetaObject::Call kind, const QMetaProperty& property, QVariant& value)
{
    int status = -1;
    int flags = 0;
    void* argv[] = {addressOf(value, property.metaType()), &value, &status, &flags};
    object->qt_metacall(kind, property.propertyIndex(), argv);
}

std::optional<QVariant> readProperty(QObject* object, const QString& name)
{
    const QMetaProperty property = findProperty(object, name);
    if (!property.isValid() || !property.isReadable())
        return std::nullopt;
    QVariant value = isVariant(property.metaType()) ? QVariant() : QVariant(property.metaType());
    propertyCall(object, QMetaObject::ReadProperty, property, value);
    return value;
}

}  // namespace

QVariant call(QObject* object, const QString& name, QVariantList& args)
{
    requireObject(object);
    if (std::optional<QVariant> result = callMethod(object, name, args))
        return *result;
    if (args.isEmpty()) {
        if (std::optional<QVariant> value = readProperty(object, name))
            return *value;
    }
    noSuchMember();
}

QVariant call(QObject* object, const QString& name, const QVariantList& args)
{
    QVariantList copy = args;
    return call(object, name, copy);
}

QVariant getProperty(QObject* object, const QString& name)
{
    requireObject(object);
    if (std::optional<QVariant> value = readProperty(object, name))
        return *value;
    QVariantList none;
    if (std::optional<QVariant> result = callMethod(object, name, none))
        return *result;
    noSuchMember();
}

void setProperty(QObject* object, const QString& name, const QVariant& value)
{
    requireObject(object);
    const QMetaProperty property = findProperty(object, name);
    if (!property.isValid() || !property.isWritable())
        noSuchMember();
    std::optional<QVariant> converted = convertTo(value, property.metaType());
    if (!converted)
        noSuchMember();
    propertyCall(object, QMetaObject::WriteProperty, property, *converted);
}

}  // namespace com

#pragma once
// The OLE values that documents and their hosts exchange: results, command numbers, monikers.

#include <QString>
#include <QUuid>
#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = HRESULT(0x80040100);
inline constexpr HRESULT OLECMDERR_E_DISABLED = HRESULT(0x80040101);

inline constexpr std::uint32_t OLECMDID_SAVEAS = 4;
inline constexpr std::uint32_t OLECMDID_PRINT = 6;

class IBindCtx;

// A name for an object: the document's source as its host knows it.
class IMoniker {
public:
    virtual ~IMoniker() = default;
    virtual HRESULT GetDisplayName(IBindCtx* bindContext, IMoniker* left, QString* displayName) = 0;
};

/*
 * Reads a view record from the level file and makes it an item that hands the stored camera values
 * back on request. Register gives the item system three callbacks: Loader allocates and fills a
 * record, Creater builds an item that only points to it, and Destroyer deletes it. The record must
 * therefore outlive the item, since GetStoredView reads through that pointer.
 */
#include "items/ViewItem.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "items/NewItem.h"

#include <memory>

namespace {

// Rotation, position and field of view: eight floats.
constexpr std::size_t ValueBytes = 8 * 4;

bool LoaderFailed(const char* what)
{
    DebugLog("Erreur( CViewItem \\ Loader ) : Erreur lecture %s !\n", what);
    return false;
}

} // namespace

bool CViewItem::Register() { return CItem::AddLoader("CViewItem", Loader, Creater, Destroyer, ParamsSize); }

bool CViewItem::Loader(ByteReader& file, void** params)
{
    *params = nullptr;
    // Owned here until the release() at the end, so a failed read frees the record and leaves
    // *params null.
    std::unique_ptr<CViewItemParams> record;
    try {
        record = std::make_unique<CViewItemParams>();
    } catch (const std::exception&) {
        DebugLog("Erreur( CViewItem \\ Loader ) : Erreur allocation stucture loader  !\n");
        return false;
    }
    if (!CFileManager::ReadLengthPrefixedText(file, record->name))
        return LoaderFailed("nom de vue");
    // The eight floats are taken as one block, and the file's state is tested before the first is
    // decoded.
    ByteReader reader(file.Bytes(ValueBytes));
    if (file.Failed())
        return LoaderFailed("vue");
    record->rotation.x = reader.F32();
    record->rotation.y = reader.F32();
    record->rotation.z = reader.F32();
    record->rotation.w = reader.F32();
    record->position.x = reader.F32();
    record->position.y = reader.F32();
    record->position.z = reader.F32();
    record->fieldOfView = reader.F32();
    *params = record.release();
    return true;
}

CItem* CViewItem::Creater(void* params, CScene*)
{
    const auto* record = static_cast<const CViewItemParams*>(params);
    if (!record)
        return nullptr;
    std::unique_ptr<CViewItem> item = NewItem<CViewItem>("CViewItem");
    if (!item || !item->Create(record->name.c_str(), record))
        return nullptr;
    return item.release();
}

void CViewItem::Destroyer(void* params, CScene*) { delete static_cast<CViewItemParams*>(params); }

bool CViewItem::Create(const char* name, const CViewItemParams* params)
{
    if (!Init(name, 0.0f, 0.0f, 0.0f, 0.0f))
        return false;
    m_params = params;
    return true;
}

void CViewItem::GetStoredView(CQuaternion& rotation, C3DVector& position, float& fieldOfView) const
{
    // Without a record the caller's three values stay as they were.
    if (!m_params)
        return;
    rotation = m_params->rotation;
    position = m_params->position;
    fieldOfView = m_params->fieldOfView;
}

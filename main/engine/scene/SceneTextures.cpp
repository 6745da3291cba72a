/*
 * Keeps the scene's textures in two maps, one ordered by id and one by label, and AddTexture and
 * DeleteTexture tell the program's Tcl interpreter of their changes when there is one. LoadTexture
 * only makes and loads a texture; AddTexture or RegisterRead puts it in the maps, the latter also
 * settling a label clash. The default texture sits in a slot, a shared pointer to a shared
 * pointer, so filling the slot anew reaches everyone who holds it without handing it out again.
 */
#include "engine/scene/SceneTextures.h"

#include "engine/model/Object.h"
#include "engine/model/ObjectCollection.h"
#include "engine/texture/Clut.h"
#include "engine/texture/TextureMap.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <cstdlib>

namespace {

// Takes the leading number and ignores what follows it, so "12 - rain" gives 12. On false, id is
// left unset, and callers must not read it.
bool readId(const char* text, int& id)
{
    if (!text) return false;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it found no digits, which tells such text from a real 0.
    if (end == text) return false;
    id = static_cast<int>(value);
    return true;
}

} // namespace

SceneTextures::SceneTextures() : rtVideo(new TexturePtr()) {}

SceneTextures& SceneTextures::main()
{
    if (!engineContext.lasting.sceneTextures)
        engineContext.lasting.sceneTextures = new SceneTextures;
    return *engineContext.lasting.sceneTextures;
}

void SceneTextures::InitTexture(Tcl_Interp*)
{
    defaultSlot.reset(new TexturePtr(new Clut()));
    (*defaultSlot)->Init();
    AddTexture(*defaultSlot);
    Object::SetDefaultTexture(defaultSlot);
}

SceneTextures::TexturePtr SceneTextures::LoadTexture(const boost::filesystem::path& file, Tcl_Interp*)
{
    TexturePtr texture = CreateTexture(file);
    if (!texture) return TexturePtr();
    try {
        // Load runs only after SetFilename has answered 0. A failure code gives the empty result
        // without a message here, an exception gives it with one.
        if (texture->SetFilename(file) != 0 || texture->Load() != 0) return TexturePtr();
    } catch (const std::exception& error) {
        ReportLine(Severity::Error) << error.what();
        return TexturePtr();
    }
    return texture;
}

int SceneTextures::AddTexture(const TexturePtr& texture)
{
    if (!texture) return 1;
    const std::string label = texture->GetLabel();
    // Only the label is checked. Ids must be unique by themselves, as a second texture with the
    // same id would replace the first in byId.
    if (byLabel.count(label)) return 1;
    byLabel[label] = texture;
    byId[texture->GetId()] = texture;
    // Id and label go out as one word: id 3 with label "rain" is announced as "3 - rain", which
    // readId would turn back into 3.
    if (Tcl_Interp* interp = programInterp())
        evalWords(interp, {"addtexture", std::to_string(texture->GetId()) + " - " + label});
    return 0;
}

SceneTextures::TexturePtr SceneTextures::RegisterRead(const TexturePtr& texture)
{
    if (!texture || AddTexture(texture) == 0) return texture;
    const std::string label = texture->GetLabel();
    TexturePtr known = GetTexturePtr(label);
    if (!known) return texture;
    // The table without a file has to go first, because AddTexture refuses a label that is still
    // taken. If the default slot holds that table, it stays alive there and remains the default.
    if (known->GetFilename().empty()) {
        DeleteTexture(known->GetId());
        AddTexture(texture);
        return texture;
    }
    return known;
}

int SceneTextures::DeleteTexture(int id)
{
    auto found = byId.find(id);
    if (found == byId.end()) return 1;
    auto named = byLabel.find(found->second->GetLabel());
    // The search uses the label the texture has now, which another texture may be registered
    // under, so the entry goes only when it is this very texture.
    if (named != byLabel.end() && named->second == found->second) byLabel.erase(named);
    byId.erase(found);
    if (Tcl_Interp* interp = programInterp()) evalWords(interp, {"removetexture", std::to_string(id)});
    return 0;
}

SceneTextures::TexturePtr SceneTextures::GetTexture(int id) const
{
    auto found = byId.find(id);
    return found == byId.end() ? TexturePtr() : found->second;
}

// The position counts along ascending ids and is not an id: with ids 4, 7 and 9, position 1 gives
// 7. Positions shift when a texture with a lower id is added or removed.
SceneTextures::TexturePtr SceneTextures::GetTexturePtr(int position) const
{
    if (position < 0 || position >= static_cast<int>(byId.size())) return TexturePtr();
    auto at = byId.begin();
    std::advance(at, position);
    return at->second;
}

SceneTextures::TexturePtr SceneTextures::GetTexturePtr(const std::string& label) const
{
    auto found = byLabel.find(label);
    return found == byLabel.end() ? TexturePtr() : found->second;
}

bool SceneTextures::isDefault(const TexturePtr& texture) const
{
    return texture && defaultSlot && *defaultSlot == texture;
}

void SceneTextures::SetGlobalTexture(int id, ObjectCollection* root)
{
    SetDefaultSlotContent(GetTexture(id));
    // The slot must be filled before this call, which passes its new content on to the objects.
    if (root) root->UpdateObjectsUsing(*defaultSlot);
}

void SceneTextures::SetGlobalTexture(const char* idText)
{
    int id;
    if (!readId(idText, id)) return;
    TexturePtr texture = GetTexture(id);
    if (texture) SetDefaultSlotContent(texture);
}

void SceneTextures::SetDefaultSlotContent(const TexturePtr& texture)
{
    // A new slot is made, and announced to Object, only when there is none. Otherwise the content
    // is replaced in place, so that holders of the slot see the change.
    if (!defaultSlot) {
        defaultSlot.reset(new TexturePtr());
        Object::SetDefaultTexture(defaultSlot);
    }
    *defaultSlot = texture;
}

void SceneTextures::UseCustomTexture(int object, int id, ObjectCollection* root)
{
    TexturePtr texture = GetTexture(id);
    if (texture && root) root->SetCustomTexture(object, texture);
}

void SceneTextures::UseDefaultTexture(int object, ObjectCollection* root)
{
    if (!root) return;
    TexturePtr none;
    root->SetCustomTexture(object, none);
}

void SceneTextures::SaveTexture(const boost::filesystem::path& path, const char* idText)
{
    int id;
    if (!readId(idText, id)) return;
    if (TexturePtr texture = GetTexture(id)) texture->Save(path);
}

bool SceneTextures::SaveTexture(const boost::filesystem::path& path, int position)
{
    TexturePtr texture = GetTexturePtr(position);
    return texture ? texture->Save(path) == 0 : false;
}

bool SceneTextures::ReloadTexture(int position)
{
    TexturePtr texture = GetTexturePtr(position);
    return texture ? texture->Reload() == 0 : false;
}

void SceneTextures::DisplayTexture(Tcl_Interp* interp, int id, float x, float y, char* window)
{
    TexturePtr texture = GetTexture(id);
    if (!texture) return;
    if (texture->Type() != 0) {
        ReportLine(Severity::Error) << "Only CLUT textures can be displayed";
        return;
    }
    texture->Display(interp, x, y, window);
}

int SceneTextures::TextureIdle(double time)
{
    int changed = 0;
    // Every texture gets its update, whatever the others answer; anyPlaying, in contrast, stops at
    // the first hit.
    for (auto& entry : byId) changed += entry.second->TextureIdle(time) ? 1 : 0;
    return changed;
}

bool SceneTextures::anyPlaying()
{
    for (auto& entry : byId)
        if (entry.second->IsPlaying()) return true;
    return false;
}

void SceneTextures::clear()
{
    // Sends no removetexture, unlike DeleteTexture. The default texture survives, since the slot
    // has its own reference to it.
    byId.clear();
    byLabel.clear();
}

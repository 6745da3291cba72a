#ifndef KYRX_ENGINE_SCENETEXTURES_H
#define KYRX_ENGINE_SCENETEXTURES_H

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

#include <tcl.h>

class ObjectCollection;
class TextureMap;

/// The scene's textures: every registered texture by persistent id and by
/// label (each label once), the default slot that every object without a
/// texture of its own draws with, and the real-time video slot. Ids and
/// positions that name no texture give the empty reference and add nothing.
class SceneTextures {
public:
    typedef boost::shared_ptr<TextureMap> TexturePtr;
    typedef boost::shared_ptr<TexturePtr> Slot;

    SceneTextures();

    /// The textures of the main scene.
    static SceneTextures& main();

    /// A new default slot with a new default colour table, registered and
    /// handed to every object as their default.
    void InitTexture(Tcl_Interp* interp);
    /// A texture of the kind the extension names, loaded from the file;
    /// empty when none results.
    TexturePtr LoadTexture(const boost::filesystem::path& file, Tcl_Interp* interp);
    /// 0 registered (and announced with addtexture); 1 empty texture or a
    /// label already registered.
    int AddTexture(const TexturePtr& texture);
    /// The texture the scene holds for one just read from a file: this one,
    /// registered, unless its label is taken; in place of a table of that
    /// label that has no file (the built-in one); else the texture that
    /// has the label.
    TexturePtr RegisterRead(const TexturePtr& texture);
    /// 0 removed; 1 no texture has the id.
    int DeleteTexture(int id);
    TexturePtr GetTexture(int id) const;
    TexturePtr GetTexturePtr(int position) const;
    TexturePtr GetTexturePtr(const std::string& label) const;
    int GetTextureCount() const { return static_cast<int>(byId.size()); }
    Slot GetDefaultTexturePtrPtr() const { return defaultSlot; }
    Slot GetRTVideo() const { return rtVideo; }
    bool isDefault(const TexturePtr& texture) const;

    /// The texture with the id fills the default slot (empty for an unknown
    /// id) and the objects under root that use it re-apply it.
    void SetGlobalTexture(int id, ObjectCollection* root);
    /// As above from a decimal text, for a known id only, telling no object.
    void SetGlobalTexture(const char* idText);
    /// The slot holds the texture, telling no object (scene files).
    void SetDefaultSlotContent(const TexturePtr& texture);
    void UseCustomTexture(int object, int id, ObjectCollection* root);
    void UseDefaultTexture(int object, ObjectCollection* root);
    void SaveTexture(const boost::filesystem::path& path, const char* idText);
    bool SaveTexture(const boost::filesystem::path& path, int position);
    bool ReloadTexture(int position);
    void DisplayTexture(Tcl_Interp* interp, int id, float x, float y, char* window);
    /// Gives every texture its time update; answers how many changed.
    int TextureIdle(double time);
    /// Whether a texture plays (changes with the scene time).
    bool anyPlaying();
    /// Forgets every texture (the slots stay).
    void clear();

    const std::map<int, TexturePtr>& getById() const { return byId; }

private:
    std::map<int, TexturePtr> byId;
    std::map<std::string, TexturePtr> byLabel;
    Slot defaultSlot;
    Slot rtVideo;
};

#endif

/*
 * Decides what the metadata editor shows and changes for a TMP4File, without touching a widget.
 * One part foretells what a copy will write: LocationFacts reads the file's geotag state,
 * LocationChangeNote turns it into a note, and the Planned functions build rows from these notes
 * and the write options. The other part turns stored items into grid cells and adds, rewrites or
 * deletes items in the file's edited lists. Both item edits and grid rows identify an item by its
 * Index, so any deletion makes indexes read before it stale.
 */
#include "ui/metadata/MetadataEditorLogic.h"

#include <algorithm>

#include "model/StreamTexts.h"
#include "model/StreamHelper.h"
#include "model/VideoTime.h"

namespace MetaEditor {

namespace {

constexpr const char* kNoFurtherAdditions = "NO FURTHER ADDITIONS";

// The location slot of the file's own location in the box of each kind.
int OwnLocationSource(int kind) {
  // Kinds share their numbers with the origin codes of OriginText, so 2 is handled here although
  // TLocationKind has no name for it. The default takes lkExif.
  switch (kind) {
    case lkUdta: return 20;
    case lkMeta: return 22;
    case 2: return 21;
    default: return 23;
  }
}

void AddLocationRow(const TMP4File& file, int kind, const char* key, TPlannedRows& rows) {
  // An empty note means that nothing changes for this box, and then no row is added. The
  // coordinates always come from the chosen geotag, even in a row whose note announces a deletion.
  const std::string note = LocationChangeNote(LocationFacts(file, kind), kind);
  if (!note.empty()) rows.push_back({key, GeotagToISO6709(file.Geotag, false), note});
}

void FinishPlanned(TPlannedRows& rows) {
  if (rows.empty()) rows.push_back({kNoFurtherAdditions});
}

template <class List>
uint32_t NextIndex(const List& list) {
  // One above the highest index, not the item count, so a gap cannot produce an index already in
  // use: indexes 0 and 4 give 5, where counting would give 2.
  uint32_t next = 0;
  for (const auto& item : list) next = std::max(next, item->Index + 1);
  return next;
}

template <class List, class NameOf>
bool HasName(const List& list, const std::string& name, NameOf nameOf) {
  // Names are compared byte for byte, so a key in other letter case is no duplicate.
  return std::any_of(list.begin(), list.end(), [&](const auto& item) { return nameOf(*item) == name; });
}

template <class List>
auto* FindByIndex(List& list, uint32_t index) {
  // The pointer is borrowed from the list, which keeps ownership. It is null when no item has the
  // index, and the first match wins if two share one.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->Index == index; });
  return it == list.end() ? nullptr : it->get();
}

template <class List>
void DeleteAndRenumber(List& list, const std::vector<uint32_t>& indexes) {
  auto& items = list.Items;
  // All removals are matched against the old indexes before any renumbering. From items 0 1 2 3,
  // deleting 1 and 2 leaves the former 3 as 1; renumbering after each removal would hit the wrong
  // item. Indexes that match nothing are ignored.
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const auto& item) {
                               return std::find(indexes.begin(), indexes.end(), item->Index) != indexes.end();
                             }),
              items.end());
  uint32_t n = 0;
  for (auto& item : items) item->Index = n++;
}

TMetaItemList& MetaList(TMP4File& file, TSection section) {
  // Anything but secMeta2 gets the udta meta list, so callers must come here only for the two meta
  // sections.
  return section == secMeta2 ? file.MetaItemsEdited : file.UdtaMetaItemsEdited;
}

}  // namespace

TLocationFacts LocationFacts(const TMP4File& file, int kind) {
  TLocationFacts f;
  // Here describes the location stored in this box, while the remaining facts describe the chosen
  // one. A missing source counts as not here.
  const TGeotag* own = file.GeotagTub.Source(OwnLocationSource(kind));
  f.Here = own && own->Valid;
  // Works because kind and origin use the same numbers. A manual edit has origin 3, which equals
  // none of the TLocationKind values, so it counts as coming from elsewhere for each of them.
  f.OtherOrigin = file.Geotag.Origin != kind;
  f.DecimalsChanged = file.Geotag.DecimalsClamped;
  f.ChosenValid = file.Geotag.Valid;
  f.Changed = file.GeotagChanged;
  f.Origin = file.Geotag.Origin;
  return f;
}

std::string OriginText(int32_t origin) {
  switch (origin) {
    case 0: return "udta";
    case 1: return "meta";
    case 2: return "NCTG";
    case 3: return "Manual edit";
    case 4: return "JPG-Exif";
    default: return {};
  }
}

std::string LocationChangeNote(const TLocationFacts& f, int /*kind*/) {
  const std::string s = OriginText(f.Origin);
  const bool h = f.Here, o = f.OtherOrigin, d = f.DecimalsChanged, v = f.ChosenValid, c = f.Changed;
  std::string note;
  // The tests are not exclusive: a later match overwrites an earlier note, so their order matters.
  // With a valid location here, another origin, unchanged decimals and a change by the user, the
  // note is first "Replaced from ..."; if the chosen location is invalid, the deletion text then
  // takes its place.
  if (h && o && !d && c) note = "Replaced from " + s;
  if (h && o && d) note = "Replaced from " + s + ", decimals changed.";
  if (h && !o && d) note = "Will replace " + s + ", withdecimals changed.";
  if (!h && o && !d) note = "Added from " + s;
  if (!h && o && d) note = "Added from " + s + ", decimals changed.";
  if (h && !v) note = "!! WILL BE DELETED !!";
  if (!h && !v) note = "!! Not here, but Geotag DELETED elsewhere!!";
  // Must stay last: a file that has no location here, none chosen and no change by the user would
  // otherwise keep the deletion note set just above.
  if (!h && !v && !c) note.clear();
  return note;
}

// The rows follow the moov builder's rules: a key or item the copy will not
// get is not promised, and a place row stands only where the copy writes
// or removes the place.
TPlannedRows PlannedMeta2Additions(const TMP4File& file, const TWriteOptions& options) {
  const TMoovItemRules r = MoovItemRules(file.TimeChanged, file.GeotagChanged, file.Geotag.Valid, options);
  TPlannedRows rows;
  if (r.CreationDateKey)
    rows.push_back({"com.apple.quicktime.creationdate", VideoTimeToText(file.NewTime, true, false)});
  // The second half covers removal: the key is not written, but the meta box is, without its old
  // location keys, because the user cleared the place.
  if (r.LocationKey || (r.WriteMeta && r.DropLocationKeys && file.GeotagChanged && !file.Geotag.Valid))
    AddLocationRow(file, lkMeta, "com.apple.quicktime.location.ISO6709", rows);
  FinishPlanned(rows);
  return rows;
}

TPlannedRows PlannedUdtaAdditions(const TMP4File& file, const TWriteOptions& options) {
  const TMoovItemRules r = MoovItemRules(file.TimeChanged, file.GeotagChanged, file.Geotag.Valid, options);
  TPlannedRows rows;
  // Unlike the meta rows, this does not ask whether the geotag was changed. If there was no
  // location here and nothing changed, the note comes out empty and AddLocationRow adds no row.
  if (r.UdtaLocation || (r.WriteUdta && r.DropUdtaLocation && !file.Geotag.Valid))
    AddLocationRow(file, lkUdta, "\xC2\xA9xyz", rows);
  FinishPlanned(rows);
  return rows;
}

TPlannedRows PlannedExifAdditions(const TMP4File& file) {
  TPlannedRows rows;
  if (file.TimeChanged) rows.push_back({"new time", VideoTimeToText(file.NewTime, true, false)});
  AddLocationRow(file, lkExif, "xyz", rows);
  FinishPlanned(rows);
  return rows;
}

std::vector<std::string> ItemRowCells(const TMetaData& item, bool withMovedColumn, bool nonPrintAsHex) {
  // The type number goes out as plain decimal text because IsEditableRow compares that cell with
  // TextTypeCell: a DataType of 1 becomes "1" and counts as text.
  std::vector<std::string> cells = {std::to_string(item.Index), item.Key, MetaItemValueText(&item, nonPrintAsHex),
                                    item.Unique ? "Y" : "N", std::to_string(item.DataType)};
  if (withMovedColumn) cells.push_back(item.UnderUdta ? "Y" : "");
  return cells;
}

std::vector<std::string> ItemRowCells(const TUdtaData& item, bool nonPrintAsHex) {
  return {std::to_string(item.Index), item.Name, MetaItemValueText(&item, nonPrintAsHex), "Y",
          std::to_string(item.Kind)};
}

std::vector<std::string> ItemRowCells(const TXtraData& item, bool nonPrintAsHex) {
  return {std::to_string(item.Index), item.Name, MetaItemValueText(&item, nonPrintAsHex), "Y",
          std::to_string(item.ValueType)};
}

const char* TextTypeCell(TSection section) { return section == secXtra ? "8" : "1"; }

bool IsEditableRow(TSection section, const std::string& typeCell, const std::string& key) {
  // The type is tested first, so a binary or numeric value is refused whatever its key.
  if (typeCell != TextTypeCell(section)) return false;
  switch (section) {
    case secMeta2:
    case secMeta1:
      return key != "com.apple.quicktime.location.ISO6709" && key != "com.apple.quicktime.creationdate";
    // The literal is split before "day" because a hex escape takes in every hex digit that
    // follows, and d and a are such digits. In "xyz" the x ends the escape by itself.
    case secUdta: return key != "\xC2\xA9xyz" && key != "\xC2\xA9" "day";
    case secXtra: return key != "\xC2\xA9xyz";
  }
  return false;
}

TAddResult AddItem(TMP4File& file, TSection section, const TKeyToAdd& key, bool force, bool allowDuplicates) {
  // The first switch only looks, the second one changes the list. The index is taken before Add,
  // since the new item itself would otherwise be counted.
  bool dup = false;
  uint32_t index = 0;
  switch (section) {
    case secMeta2:
    case secMeta1: {
      const TMetaItemList& list = MetaList(file, section);
      dup = HasName(list, key.Caption, [](const TMetaData& m) { return m.Key; });
      index = NextIndex(list);
      break;
    }
    case secUdta:
      dup = HasName(file.UdtaItemsEdited, key.Caption, [](const TUdtaData& u) { return u.Name; });
      index = NextIndex(file.UdtaItemsEdited);
      break;
    case secXtra:
      dup = HasName(file.XtraItemsEdited, key.Caption, [](const TXtraData& x) { return x.Name; });
      index = NextIndex(file.XtraItemsEdited);
      break;
  }
  // Force does not override this: a duplicate gets in only when allowDuplicates and force are both
  // set. With allowDuplicates alone the result is SkippedDuplicate.
  if (dup && !allowDuplicates) return TAddResult::Duplicate;
  if (dup && !force) return TAddResult::SkippedDuplicate;
  // Force also lets an extended key into the lists that otherwise skip it.
  if (section != secMeta2 && key.Extended == 1 && !force) return TAddResult::SkippedExtended;
  switch (section) {
    case secMeta2:
    case secMeta1: {
      TMetaData& m = MetaList(file, section).Add();
      m.Key = key.Caption;
      m.Namespace = section == secMeta2 ? "mdta" : "mdir";
      m.DataType = static_cast<uint32_t>(key.Type);
      m.Index = index;
      if (!key.Default.empty()) WriteTextToStream(m.Value, key.Default);
      break;
    }
    case secUdta: {
      TUdtaData& u = file.UdtaItemsEdited.Add();
      u.Name = key.Caption;
      u.Kind = static_cast<uint32_t>(key.Type);
      u.Index = index;
      if (!key.Default.empty()) WriteTextToStream(u.Value, key.Default);
      break;
    }
    case secXtra: {
      TXtraData& x = file.XtraItemsEdited.Add();
      x.Name = key.Caption;
      x.ValueType = static_cast<uint16_t>(key.Type);
      x.Index = index;
      // Xtra values are wide text, unlike the other lists. An empty default writes nothing in any
      // section.
      if (!key.Default.empty()) WriteWideTextToStream(x.Value, key.Default);
      break;
    }
  }
  return TAddResult::Added;
}

bool WriteItemText(TMP4File& file, TSection section, uint32_t index, const std::string& text) {
  TMemoryStream* value = nullptr;
  switch (section) {
    case secMeta2:
    case secMeta1:
      if (auto* m = FindByIndex(MetaList(file, section), index)) value = &m->Value;
      break;
    case secUdta:
      if (auto* u = FindByIndex(file.UdtaItemsEdited, index)) value = &u->Value;
      break;
    case secXtra:
      if (auto* x = FindByIndex(file.XtraItemsEdited, index)) {
        // Xtra is finished here because the shared code below writes the narrow text form.
        WriteWideTextToStream(x->Value, text);
        return true;
      }
      return false;
  }
  if (!value) return false;
  // The old value is emptied first, so a shorter text cannot keep the tail of a longer one.
  value->Clear();
  WriteTextToStream(*value, text);
  return true;
}

void DeleteItems(TMP4File& file, TSection section, const std::vector<uint32_t>& indexes) {
  switch (section) {
    case secMeta2:
    case secMeta1: DeleteAndRenumber(MetaList(file, section), indexes); break;
    case secUdta: DeleteAndRenumber(file.UdtaItemsEdited, indexes); break;
    case secXtra: DeleteAndRenumber(file.XtraItemsEdited, indexes); break;
  }
}

size_t ItemCount(const TMP4File& file, TSection section) {
  switch (section) {
    case secMeta2: return file.MetaItemsEdited.Count();
    case secMeta1: return file.UdtaMetaItemsEdited.Count();
    case secUdta: return file.UdtaItemsEdited.Count();
    case secXtra: return file.XtraItemsEdited.Count();
  }
  // Reached only with a value that is none of the four sections.
  return 0;
}

}  // namespace MetaEditor

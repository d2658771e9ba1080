// The order of a copy and the write options of a run.
#include "model/CopyOrder.h"

#include "model/ModelHost.h"

// Gathers what a write run works from: the option switches, a by-value order for each file, and
// the item rules derived from them. ReadWriteOptions asks the host for each switch by name, and
// TakeCopyOrder copies a file's names, times, place and, for videos, its edited items and box
// structure. MoovItemRules then turns the change flags and switches into decisions to drop, write
// or zero. It keeps no state, so the read-back gets the same rules by calling it again with the
// order's values.
TWriteOptions ReadWriteOptions() { return ReadWriteOptions(ModelHost()); }

TWriteOptions ReadWriteOptions(IModelHost& host) {
  TWriteOptions o;
  o.DontWriteTimeAnyWhere = host.Option("optcbDontWriteTimeAnyWhere");
  o.DontWriteMETABox = host.Option("optcbDontWriteMETABox");
  o.DontWriteUDTABox = host.Option("optcbDontWriteUDTABox");
  o.DontWriteMETA1BoxInsideUDTA = host.Option("optcbDontWriteMETA1BoxInsideUDTA");
  o.DontWriteXtraBoxInsideUDTA = host.Option("optcbDontWriteXtraBoxInsideUDTA");
  o.UDTARemoveLocationIfPresent = host.Option("optcbUDTARemoveLocationIfPresent");
  o.METARemoveLocationIfPresent = host.Option("optcbMETARemoveLocationIfPresent");
  o.DontChangeMvhdTkhdMdHd = host.Option("optcbDontChangeMvhdTkhdMdHd");
  o.WriteZeroInMVHDAndOtherHeaders = host.Option("optcbWriteZeroInMVHDAndOtherHeaders");
  o.DontChangeFileSystemTime = host.Option("optcbDontChangeFileSystemTime");
  return o;
}

namespace {

// The box as loaded, without its decoded rows (the writer reads none).
std::unique_ptr<TAtom> BoxCopy(const TAtom& a) {
  auto c = std::make_unique<TAtom>();
  c->Size = a.Size;
  c->LargeSize = a.LargeSize;
  c->Type = a.Type;
  c->TypeNum = a.TypeNum;
  c->Position = a.Position;
  c->NextDistance = a.NextDistance;
  c->Handler = a.Handler;
  c->ParentType = a.ParentType;
  c->ParentPath = a.ParentPath;
  c->FullPath = a.FullPath;
  c->EndOffset = a.EndOffset;
  c->DataSize = a.DataSize;
  c->DataStart = a.DataStart;
  c->DataEnd = a.DataEnd;
  c->OriginalBytes = a.OriginalBytes;  // shares the bytes read, which nothing changes
  c->ModifiedBytes.Assign(a.ModifiedBytes.Bytes());
  c->Leaf = a.Leaf;
  c->Expanded = a.Expanded;
  // An index into the box list, not a pointer, so it stays right in the copy only while the copied
  // list has the same boxes in the same order.
  c->ParentIndex = a.ParentIndex;
  c->OriginalIndex = a.OriginalIndex;
  c->TrackID = a.TrackID;
  c->SoundVersion = a.SoundVersion;
  c->ItemsUnread = a.ItemsUnread;
  return c;
}

// The box structure of a video as loaded: what the builder and the
// read-back read of the source.
std::shared_ptr<const TMP4File> LoadedStructure(const TMP4File& f) {
  auto c = std::make_shared<TMP4File>();
  c->FileName = f.FileName;
  c->IsMP4 = f.IsMP4;
  // Adds every box in list order and skips none, because the read-back climbs from a box to its
  // root through ParentIndex.
  for (const auto& a : f.Atoms) c->Atoms.Add(BoxCopy(*a));
  c->LastMoovBytes = f.LastMoovBytes;
  c->TimeTub = f.TimeTub;
  // Order matters here too: the read-back pairs these times with the copy's by position and
  // compares label and value.
  for (const auto& t : f.ExtraTimes) c->ExtraTimes.Add().Time = t->Time;
  c->FileSize = f.FileSize;
  c->HasPRIM = f.HasPRIM;
  c->MoovIsLast = f.MoovIsLast;
  c->SizeMatches = f.SizeMatches;
  c->HasFtyp = f.HasFtyp;
  c->HasMoovAndMdat = f.HasMoovAndMdat;
  return c;
}

std::vector<TCopyUdtaItem> UdtaCopy(const TUdtaItemList& list) {
  std::vector<TCopyUdtaItem> out;
  // The braces below fill TCopyUdtaItem by position, so a field added or moved in that struct must
  // be matched here.
  for (const auto& it : list)
    out.push_back({it->Name, it->Kind, it->Language, it->Value.Vector(), it->MoreRecords, it->SourceBytes});
  return out;
}
std::vector<TCopyMetaItem> MetaCopy(const TMetaItemList& list) {
  std::vector<TCopyMetaItem> out;
  for (const auto& it : list)
    out.push_back({it->Key, it->Namespace, it->DataType, it->Locale, it->Value.Vector(), it->ItemPrefix,
                   it->ItemSuffix});
  return out;
}
std::vector<TCopyXtraItem> XtraCopy(const TXtraItemsList& list) {
  std::vector<TCopyXtraItem> out;
  for (const auto& it : list) out.push_back({it->Name, it->ValueType, it->Value.Vector()});
  return out;
}

}  // namespace

TCopyOrder TakeCopyOrder(const TMP4File& file) {
  TCopyOrder o;
  o.FileID = file.FileID;
  o.IsMP4 = file.IsMP4;
  o.FileName = file.FileName;
  o.DestName = file.DestName;
  o.FileSize = file.FileSize;
  o.LoadedModificationNs = file.LoadedModificationNs;
  o.NewTime = file.NewTime;
  o.TimeChanged = file.TimeChanged;
  o.Geotag = file.Geotag;
  o.GeotagChanged = file.GeotagChanged;
  // Loaded stays null on this return, and ReadBackMP4Copy refuses an order without it. A file not
  // marked MP4 that still has boxes goes on and gets its structure.
  if (!file.IsMP4 && file.Atoms.Empty()) return o;  // a photo
  o.HasPRIM = file.HasPRIM;
  o.MoovIsLast = file.MoovIsLast;
  o.SizeMatches = file.SizeMatches;
  o.HasMoovAndMdat = file.HasMoovAndMdat;
  o.UdtaItems = UdtaCopy(file.UdtaItemsEdited);
  o.UdtaMetaItems = MetaCopy(file.UdtaMetaItemsEdited);
  o.MetaItems = MetaCopy(file.MetaItemsEdited);
  o.XtraItems = XtraCopy(file.XtraItemsEdited);
  o.Loaded = LoadedStructure(file);
  return o;
}

TMoovItemRules MoovItemRules(bool timeChanged, bool geotagChanged, bool geotagValid, const TWriteOptions& options) {
  TMoovItemRules r;
  // False when the time is unchanged or when no time may be written; the rules that state the new
  // time in the items build on it.
  const bool time = timeChanged && !options.DontWriteTimeAnyWhere;
  r.WriteMeta = !options.DontWriteMETABox;
  r.WriteUdta = !options.DontWriteUDTABox;
  // The udta switch overrules those for its contents: with DontWriteUDTABox set, WriteUdtaMeta and
  // WriteXtra are false whatever their own switches say.
  r.WriteUdtaMeta = r.WriteUdta && !options.DontWriteMETA1BoxInsideUDTA;
  r.WriteXtra = r.WriteUdta && !options.DontWriteXtraBoxInsideUDTA;
  // Follows timeChanged rather than time, so the old date goes even when no new one may be
  // written. With a changed time and DontWriteTimeAnyWhere set, the keys are dropped,
  // CreationDateKey is false and UdtaDayDropped is true.
  r.DropCreationDateKeys = timeChanged;
  r.CreationDateKey = time && r.WriteMeta;
  r.UdtaDayRewritten = time && r.WriteUdta;
  r.UdtaDayDropped = timeChanged && options.DontWriteTimeAnyWhere;
  r.DropLocationKeys = geotagChanged || options.METARemoveLocationIfPresent;
  // A changed but invalid place means it was cleared: DropLocationKeys is true and this is false,
  // so the old keys go and none replaces them.
  r.LocationKey = geotagChanged && geotagValid && !options.METARemoveLocationIfPresent && r.WriteMeta;
  r.DropUdtaLocation = geotagChanged;
  r.UdtaLocation = geotagChanged && geotagValid && r.WriteUdta;
  r.DropAnyXyz = options.UDTARemoveLocationIfPresent;
  r.DropLoci = geotagChanged || options.UDTARemoveLocationIfPresent;
  r.HeaderTimes = timeChanged && !options.DontChangeMvhdTkhdMdHd;
  // Counts only together with HeaderTimes. With a changed time and DontWriteTimeAnyWhere alone,
  // both are true and the read-back expects 0 in the headers; with an unchanged time HeaderTimes
  // is false and it expects the source's values.
  r.ZeroHeaderTimes = options.WriteZeroInMVHDAndOtherHeaders || options.DontWriteTimeAnyWhere;
  return r;
}

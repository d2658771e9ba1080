#!/usr/bin/env python3
"""Writes the built-in default data tables into resources/tables/.

The tables are tab-separated text with CRLF line ends, in Windows-1252
(the copyright sign is the single byte 0xA9). A cell that contains a blank
stands between double quotes, as the program's own table writer stores it.

    python3 tools/make_default_tables.py [output folder]
"""
import os
import sys

COPY = "\u00a9"


def cell(text):
    return '"' + text + '"' if " " in text else text


def write_table(path, rows):
    data = "".join("\t".join(cell(c) for c in row) + "\r\n" for row in rows)
    with open(path, "wb") as f:
        f.write(data.encode("cp1252"))


# Location presets: description, ISO 6709 location.
GEOTAG_PRESETS = [
    ("Tokyo,JP-TZ+9.0", "+35.650+139.733/"),
    ("Tabwakea,KI-TZ+14.0", "+2.038-157.492/"),
    ("Auckland,NZ-TZ+12.0", "-36.867+174.767/"),
    ("Port Moresby,PG-TZ+11.0", "-09.446+147.192/"),
    ("Sydney,AU-TZ+10.0", "-33.867+151.217/"),
    ("Darwin,AU-TZ+9.5", "-12.467+130.833/"),
    ("Singapore,SG-TZ+8.0", "+01.283+103.850/"),
    ("Bangkok,TH-TZ+7.0", "+13.750+100.517/"),
    ("Omsk,RU-TZ+6.0", "+55.000+073.400/"),
    ("Calcutta,IN-TZ+5.5", "+22.533+088.367/"),
    ("Kabul,AF-TZ+4.5", "+34.517+069.200/"),
    ("Dubai,AE-TZ+4.0", "+25.300+055.300/"),
    ("Moscow,RU-TZ+3.0", "+55.750+037.617/"),
    ("Kiev,UA-TZ+2.0", "+50.433+030.517/"),
    ("Paris,FR-TZ+1.0", "+48.867+002.333/"),
    ("London,GB-TZ+0.0", "+51.500-000.117/"),
    ("Ponta Delgada,PT-TZ-1", "+37.750-25.667/"),
    ("Noronha,BR-TZ-2", "-3.850-32.417/"),
    ("Buenos Aires,AR-TZ-3", "-34.600-58.450/"),
    ("St George's,GD-TZ-4", "+12.050-61.750/"),
    ("Detroit,US-TZ-5", "+42.317-83.033/"),
    ("Mexico City,MX-TZ-6", "+19.400-99.150/"),
    ("Phoenix,US-TZ-7", "+33.433-112.067/"),
    ("Los Angeles,US-TZ-8", "+34.050-118.233/"),
    ("Anchorage,US-TZ-9", "+61.217-149.900/"),
    ("Honolulu,US-TZ-10", "+21.300-157.850/"),
    ("Pago Pago,AS-TZ-11", "-14.267-170.700/"),
    ("Baker Island,-TZ-12", "+0.194-176.477/"),
]

XTRA_KEYS = ["WM/SubTitle", "WM/Producer", "WM/Writer", "WM/Publisher",
             "WM/ContentDistributor", "WM/EncodedBy", "WM/AuthorURL",
             "WM/PromotionURL", "WM/ParentalRating", "WM/Conductor", "WM/Period",
             "WM/Mood", "WM/InitialKey"]

META2_KEYS = ["album", "artist", "artwork", "author",
              "camera.framereadouttimeinmicroseconds", "camera.identifier",
              "collection.user", "com.android.version",
              "com.apple.photos.captureMode", "comment", "copyright",
              "creationdate", "description", "direction.facing",
              "direction.motion", "director", "displayname", "Encoded_With",
              "genre", "information", "keywords", "location.body",
              "location.date", "location.ISO6709", "location.name",
              "location.note", "location.role", "make", "model",
              "player.movie.audio.balance", "player.movie.audio.bass",
              "player.movie.audio.gain", "player.movie.audio.pitchshift",
              "player.movie.audio.treble", "player.movie.visual.brightness",
              "player.movie.visual.color", "player.movie.visual.contrast",
              "player.movie.visual.tint", "player.version", "producer",
              "publisher", "rating.user", "software", "title", "version", "year"]
META2_BASIC = {"author", "creationdate", "description", "displayname",
               "keywords", "location.ISO6709", "title"}

# meta1: key, label.
META1_BASIC = [("©nam", "Title"), ("©enc", "EncodedBy"), ("©gen", "Genre"),
               ("©ART", "Artist"), ("©cmt", "Comment"), ("©too", "Encoder"),
               ("©alb", "Album"), ("©day", "ContentCreateDate"),
               ("©des", "Description"), ("desc", "Description"),
               ("©cpy", "Copyright"), ("©aut", "Author")]
META1_EXTENDED = [
    ("@ppi", "ParentProductID"), ("@PST", "ParentShortTitle"),
    ("@pti", "ParentTitle"), ("@sti", "ShortTitle"), ("©ard", "ArtDirector"),
    ("©arg", "Arranger"), ("©com", "Composer"), ("©con", "Conductor"),
    ("©dir", "Director"), ("©grp", "Grouping"), ("©lyr", "Lyrics"),
    ("©mvn", "MovementName"), ("©nrt", "Narrator"), ("©ope", "OriginalArtist"),
    ("©prd", "Producer"), ("©pub", "Publisher"), ("©sne", "SoundEngineer"),
    ("©sol", "Soloist"), ("©st3", "Subtitle"), ("©trk", "Track"),
    ("©wrk", "Work"), ("©wrt", "Composer"), ("©xpd", "ExecutiveProducer"),
    ("AACR", ""), ("aART", "AlbumArtist"), ("albm", "Album"),
    ("apID", "AppleStoreAccount"), ("auth", "Author"), ("catg", "Category"),
    ("CDEK", ""), ("CDET", ""), ("covr", "CoverArt"), ("cprt", "Copyright"),
    ("disk", "DiskNumber"), ("dscp", "Description"),
    ("egid", "EpisodeGlobalUniqueID"), ("gnre", "Genre"), ("grup", "Grouping"),
    ("gshh", "GoogleHostHeader"), ("gspm", "GooglePingMessage"),
    ("gspu", "GooglePingURL"), ("gssd", "GoogleSourceData"),
    ("gsst", "GoogleStartTime"), ("gstd", "GoogleTrackDuration"),
    ("keyw", "Keyword"), ("ldes", "LongDescription"), ("perf", "Performer"),
    ("prID", "ProductID"), ("purd", "PurchaseDate"), ("purl", "PodcastURL"),
    ("rate", "RatingPercent"), ("rldt", "ReleaseDate"),
    ("sdes", "StoreDescription"), ("soaa", "SortAlbumArtist"),
    ("soal", "SortAlbum"), ("soar", "SortArtist"), ("soco", "SortComposer"),
    ("sonm", "SortName"), ("sosn", "SortShow"), ("titl", "Title"),
    ("trkn", "TrackNumber"), ("tven", "TVEpisodeID"), ("tvnn", "TVNetworkName"),
    ("tvsh", "TVShow"), ("VERS", "ProductVersion"), ("yrrc", "Year")]


def meta1_default(prefix, k, label):
    text = "**Default**  " + prefix + "\\" + k
    return text + "  " + label if label else text


def metadata_keys():
    empty = [""] * 5
    rows = [["List of metatags used in Veltrano. You can edit this.", "", "", "", ""],
            ["First three lines are not read.", "", "", "", ""],
            ["LIST", "TAG", "TYPE", "EXTENDED", "DEFAULT"]]
    for k in XTRA_KEYS:
        rows.append(["Xtra", k, "8", "0", "**Default**  Xtra " + k])
    rows.append(empty)
    for k in META2_KEYS:
        full = "com.apple.quicktime." + k
        rows.append(["meta2", full, "1", "0" if k in META2_BASIC else "1",
                     "**Default**  " + full])
    rows.append(empty)
    for ext, group in (("0", META1_BASIC), ("1", META1_EXTENDED)):
        for k, label in group:
            kk = k
            prefix = "meta1 " if kk in ("@ppi", "@PST") else "meta1"
            rows.append(["meta1", kk, "1", ext, meta1_default(prefix, kk, label)])
    rows.append(empty)
    for k, label in (("©mod", "Equipment Model"), ("©mak", "Equipment manufacturer")):
        kk = k
        rows.append(["udta", kk, "1", "0", "**Default**  udta\\" + kk + " " + label])
    for k, label in (("©nam", "Title"), ("©cpy", "Copyright"), ("©swr", "Software")):
        kk = k
        rows.append(["udta", kk, "1", "0", meta1_default("meta1", kk, label)])
    for kk, label, prefix in (("@PST", "ParentShortTitle", "udta "),
                              ("@ppi", "ParentProductID", "udta "),
                              ("@pti", "ParentTitle", "udta"),
                              ("@sti", "ShortTitle", "udta")):
        rows.append(["udta", kk, "1", "1", meta1_default(prefix, kk, label)])
    return rows


# Main-grid columns: number, caption, sort kind, width, flags of views 0..9.
Z, F, O = "0000", "1111", "1000"
T = "1011"
COLUMNS = [
    (0, "#", 1, 25, [F] * 10),
    (1, "File Name", 0, 220, [F] * 10),
    (2, "Quality", 1, 25, [O, Z, Z, O, Z, Z, O, O, O, O]),
    (3, "MVHD/EXIF-creat", 2, 110, [T, Z, Z, T, Z, Z, T, T, T, T]),
    (4, "Check", 1, 25, [O, Z, Z, O, Z, Z, O, O, O, O]),
    (5, "QTCreat/EXIF-comp", 2, 110, [T, Z, Z, T, Z, Z, T, T, T, T]),
    (6, "File modif", 2, 110, [T, Z, Z, T, Z, Z, T, T, T, T]),
    (7, "File creat", 2, 110, [T, Z, Z, T, Z, Z, T, T, T, T]),
    (8, "Time in Filename", 2, 110, [T, Z, Z, T, Z, Z, T, T, T, T]),
    (9, "Nikon create", 2, 110, [T, Z, Z, T, Z, Z, T, T, T, T]),
    (10, "Nikon GPS time", 2, 110, [T, Z, "0010", T, "0010", Z, T, T, T, T]),
    (11, "EXIF GPSTime (UTC)", 2, 100, [T, Z, Z, O, Z, Z, T, O, O, O]),
    (12, "TimeExtr2", 0, 100, [O, Z, Z, O, Z, Z, O, O, O, O]),
    (13, "TimeExtr3", 0, 100, [O, Z, Z, O, Z, Z, O, O, O, O]),
] + [(n, "TimeExtr%d" % (n - 10), 0, 100, [Z] * 10) for n in range(14, 20)] + [
    (20, "udta-xyz", 0, 100, [Z, F] + [Z] * 8),
    (21, "udta-NCTG", 0, 100, [Z, F] + [Z] * 8),
    (22, "meta-loc ISO6709", 0, 100, [Z, F] + [Z] * 8),
    (23, "jpgEXIF", 0, 100, [Z, F] + [Z] * 8),
] + [(n, "Loc%d" % (n - 20), 0, 100, [Z] * 10) for n in range(24, 30)] + [
    (30, "Asp ratio", 0, 60, [Z] * 5 + [F] + [Z] * 4),
]
VIEW_NAMES = ["dates", "location", "meta", "process", "atom", "viewer",
              "select", "process", "stuff2"]
CELLS = 6 + 10 * 5 - 1  # 55: six leading cells, four flags and a spacer per view


def grid_columns():
    row0 = [""] * CELLS
    for v, name in enumerate(VIEW_NAMES):
        row0[6 + 5 * v] = "TAB%d" % v
        row0[7 + 5 * v] = name
    row0[51] = "TABx"
    row1 = ["other info:"] + [""] * (CELLS - 1)
    row2 = ["Column", "Caption", "Tub", "Variable", "Sort", "Width"]
    for v in range(10):
        row2 += ["option", "manda", "default", "current"]
        if v < 9:
            row2.append("")
    rows = [row0, row1, row2]
    for number, caption, sort, width, views in COLUMNS:
        row = [str(number), caption, "", "", str(sort), str(width)]
        for v, flags in enumerate(views):
            row += list(flags)
            if v < 9:
                row.append("")
        assert len(row) == CELLS
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "tables")
    os.makedirs(out, exist_ok=True)
    write_table(os.path.join(out, "GEOTAGPRESETS.TAB"),
                [["Description", "XYZ"]] + [list(p) for p in GEOTAG_PRESETS])
    keys = metadata_keys()
    assert len(keys) == 3 + 149, len(keys)
    write_table(os.path.join(out, "METADATAKEYS.tab"), keys)
    cols = grid_columns()
    assert len(cols) == 3 + 31
    write_table(os.path.join(out, "SGCOLUMNS.TAB"), cols)


if __name__ == "__main__":
    main()

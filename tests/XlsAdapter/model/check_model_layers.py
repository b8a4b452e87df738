#!/usr/bin/python3
"""Fails when a file of the record model includes a file of a higher layer, or anything outside
the model but what OUTSIDE allows (the loaders use the model, never the other way round).

    check_model_layers.py XlsAdapter/model

Every file of the folder must be placed in LAYERS: a new file gets a layer when it is added.
A file may include files of its own layer and of the layers below it.
"""
import pathlib
import re
import sys

# Lowest first. Each entry: the layer's name and the file names (without extension) it holds.
LAYERS = [
    ("bytes and base records", """BaseRecords BaseRecordLists BiffRecordIds ExcelString RecordBytes
        RKNumber StreamBytes StringHash XlsxBaseRecords"""),
    ("records and lists", """BorderFillTables BoundSheets CellRecords DxfRecords ExternSheets
        FontRecords FormatRecords FormulaRecords KeptRecords LoadTargets MergedCells Palette RecordLoader
        RecordPlace         RichStringRuns RowData Sections SheetFeatures SheetSettings SST StyleRecords Theme XFCrc
        XFExt XFRecords"""),
    ("cell store", "CellStore"),
    ("sheets", "Sheet SheetList WorkbookContext"),
    ("globals and workbook", "BiffSections DocumentProperties Workbook WorkbookGlobals"),
]
# Folders outside the model, and the lowest layer that may include them. The workbook keeps the
# protection that opened its file.
OUTSIDE = {"Core/": 0, "platform/": 0, "XlsAdapter/crypto/": len(LAYERS) - 1}
MODEL_PREFIX = "XlsAdapter/model/"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def main(folder):
    level = {}
    for index, (_, names) in enumerate(LAYERS):
        for name in names.split():
            level[name] = index
    faults = []
    files = sorted(p for p in pathlib.Path(folder).iterdir() if p.suffix in (".h", ".cpp"))
    if not files:
        faults.append(f"{folder}: no model files found")
    for path in files:
        own = level.get(path.stem)
        if own is None:
            faults.append(f"{path.name}: not in any layer of {sys.argv[0]}")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if included.startswith(MODEL_PREFIX):
                stem = pathlib.PurePosixPath(included).stem
                other = level.get(stem)
                if other is None:
                    faults.append(f"{path.name}: includes {included}, which is in no layer")
                elif other > own:
                    faults.append(f"{path.name} ({LAYERS[own][0]}) includes {included} ({LAYERS[other][0]})")
            elif not any(included.startswith(folder) and own >= lowest for folder, lowest in OUTSIDE.items()):
                faults.append(f"{path.name} ({LAYERS[own][0]}) includes {included}, outside the model")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers of the record model")
        return 1
    print(f"{len(files)} files of the record model include only their own layer and those below it")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "XlsAdapter/model"))

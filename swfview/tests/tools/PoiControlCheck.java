// Prints what Apache POI reads of the OLE controls in a .ppt file, one line
// per control shape:
//   control SLIDE objid ID progid PROGID tags NAME=VALUE;NAME=VALUE...
// The tags are read from the shape's client data records.
import java.io.FileInputStream;
import java.nio.charset.StandardCharsets;

import org.apache.poi.ddf.EscherContainerRecord;
import org.apache.poi.ddf.EscherRecord;
import org.apache.poi.hslf.usermodel.HSLFObjectShape;
import org.apache.poi.hslf.usermodel.HSLFShape;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;

public class PoiControlCheck {
  static int u16(byte[] b, int at) { return (b[at] & 0xFF) | (b[at + 1] & 0xFF) << 8; }
  static int u32(byte[] b, int at) { return u16(b, at) | u16(b, at + 2) << 16; }

  // Tags of the records in b[from, to): ProgTags > ProgStringTag > CString.
  static void tags(byte[] b, int from, int to, int depth, StringBuilder out) {
    for (int at = from; at + 8 <= to;) {
      int type = u16(b, at + 2), len = u32(b, at + 4);
      if (len < 0 || at + 8 + len > to) return;
      if (type == 0x1389) {
        StringBuilder pair = new StringBuilder();
        for (int k = at + 8; k + 8 <= at + 8 + len;) {
          int t = u16(b, k + 2), l = u32(b, k + 4);
          if (l < 0 || k + 8 + l > at + 8 + len) break;
          if (t == 0x0FBA) {
            if (pair.length() > 0) pair.append('=');
            pair.append(new String(b, k + 8, l, StandardCharsets.UTF_16LE));
          }
          k += 8 + l;
        }
        if (out.length() > 0) out.append(';');
        out.append(pair);
      } else if ((u16(b, at) & 0xF) == 0xF && depth < 8) {
        tags(b, at + 8, at + 8 + len, depth + 1, out);
      }
      at += 8 + len;
    }
  }

  public static void main(String[] args) throws Exception {
    System.setOut(new java.io.PrintStream(System.out, true, "UTF-8"));
    try (HSLFSlideShow show = new HSLFSlideShow(new FileInputStream(args[0]))) {
      for (HSLFSlide s : show.getSlides())
        for (HSLFShape shape : s.getShapes()) {
          if (!(shape instanceof HSLFObjectShape)) continue;
          HSLFObjectShape o = (HSLFObjectShape) shape;
          StringBuilder t = new StringBuilder();
          EscherContainerRecord sp = shape.getSpContainer();
          for (EscherRecord r : sp.getChildRecords())
            if (r.getRecordId() == (short) 0xF011) {
              byte[] data = r.serialize();
              tags(data, 8, data.length, 0, t);
            }
          System.out.println("control " + s.getSlideNumber() + " objid " + o.getObjectID() + " progid "
              + o.getProgId() + " tags " + t);
        }
    }
  }
}

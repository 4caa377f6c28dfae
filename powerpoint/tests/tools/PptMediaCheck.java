// Prints what an independent reader finds of a deck's pictures, sounds,
// hyperlinks and notes, one line each:
//   picture SLIDE SPID BYTES              a picture frame and its picture's size
//   sound NAME BYTES                      a sound the presentation keeps
//   link SLIDE SPID ADDRESS               a shape's click hyperlink
//   textlink SLIDE SPID TEXT ADDRESS      a hyperlink on a piece of text
//   notes SLIDE TEXT                      the notes text (line breaks as "|")
//   master SLIDE OBJECTS BACKGROUND       whether the master's objects and background show
//   background SLIDE RRGGBB               the fill colour of a slide's own background
//   mastershape MASTER SPID X Y W H       a shape of a slide master, its place in points
//   masterbackground MASTER RRGGBB        the fill colour of a slide master's background
import java.io.FileInputStream;
import java.util.List;

import org.apache.poi.hslf.usermodel.HSLFHyperlink;
import org.apache.poi.hslf.usermodel.HSLFNotes;
import org.apache.poi.hslf.usermodel.HSLFPictureShape;
import org.apache.poi.hslf.usermodel.HSLFShape;
import org.apache.poi.hslf.usermodel.HSLFSimpleShape;
import org.apache.poi.hslf.usermodel.HSLFSlide;
import org.apache.poi.hslf.usermodel.HSLFSlideMaster;
import org.apache.poi.hslf.usermodel.HSLFSlideShow;
import org.apache.poi.hslf.usermodel.HSLFSoundData;
import org.apache.poi.hslf.usermodel.HSLFTextParagraph;
import org.apache.poi.hslf.usermodel.HSLFTextRun;
import org.apache.poi.hslf.usermodel.HSLFTextShape;

public class PptMediaCheck {
  static String flat(String s) {
    return s == null ? "" : s.replace('\r', '|').replace('\n', '|').replace('\u000b', '|');
  }

  public static void main(String[] args) throws Exception {
    try (FileInputStream in = new FileInputStream(args[0]); HSLFSlideShow show = new HSLFSlideShow(in)) {
      for (HSLFSoundData s : show.getSoundData())
        System.out.println("sound " + s.getSoundName() + " " + s.getData().length);
      int m = 0;
      for (HSLFSlideMaster master : show.getSlideMasters()) {
        ++m;
        for (HSLFShape shape : master.getShapes()) {
          java.awt.geom.Rectangle2D r = shape.getAnchor();
          System.out.println("mastershape " + m + " " + shape.getShapeId() + " " + Math.round(r.getX()) + " "
              + Math.round(r.getY()) + " " + Math.round(r.getWidth()) + " " + Math.round(r.getHeight()));
        }
        java.awt.Color c = master.getBackground().getFill().getForegroundColor();
        if (c != null)
          System.out.println("masterbackground " + m + " " + String.format("%02X%02X%02X", c.getRed(), c.getGreen(), c.getBlue()));
      }
      for (HSLFSlide slide : show.getSlides()) {
        int n = slide.getSlideNumber();
        for (HSLFShape shape : slide.getShapes()) {
          if (shape instanceof HSLFPictureShape) {
            HSLFPictureShape pic = (HSLFPictureShape) shape;
            int bytes = pic.getPictureData() == null ? -1 : pic.getPictureData().getData().length;
            System.out.println("picture " + n + " " + shape.getShapeId() + " " + bytes);
          }
          if (shape instanceof HSLFSimpleShape) {
            HSLFHyperlink link = ((HSLFSimpleShape) shape).getHyperlink();
            if (link != null)
              System.out.println("link " + n + " " + shape.getShapeId() + " " + link.getAddress());
          }
          if (shape instanceof HSLFTextShape)
            for (HSLFTextParagraph p : ((HSLFTextShape) shape).getTextParagraphs())
              for (HSLFTextRun r : p.getTextRuns())
                if (r.getHyperlink() != null)
                  System.out.println("textlink " + n + " " + shape.getShapeId() + " " + r.getRawText() + " "
                      + r.getHyperlink().getAddress());
        }
        System.out.println("master " + n + " " + slide.getFollowMasterObjects() + " "
            + slide.getFollowMasterBackground());
        if (!slide.getFollowMasterBackground()) {
          java.awt.Color c = slide.getBackground().getFill().getForegroundColor();
          if (c != null)
            System.out.println("background " + n + " " + String.format("%02X%02X%02X", c.getRed(), c.getGreen(), c.getBlue()));
        }
        HSLFNotes notes = slide.getNotes();
        if (notes != null)
          for (List<HSLFTextParagraph> paras : notes.getTextParagraphs())
            System.out.println("notes " + n + " " + flat(HSLFTextParagraph.getRawText(paras)));
      }
    }
  }
}

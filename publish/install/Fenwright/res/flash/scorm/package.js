// A SCORM 1.2 course: the player reports progress to the API it finds.
window.fwPackage = {lms: "scorm12"};

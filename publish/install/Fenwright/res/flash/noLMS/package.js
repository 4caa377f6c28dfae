// A plain course: the player looks for no learning management system.
window.fwPackage = {lms: "none"};

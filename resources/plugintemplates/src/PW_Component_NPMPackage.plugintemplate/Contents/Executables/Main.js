this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "{{DISPLAYNAME}}";
    case 'shortDisplayText': return "{{SHORTDISPLAYTEXT}}";
    case 'defaultNameForNewInstance': return "{{DEFAULTNAMEFORNEWINSTANCE}}";
  }
};

this.defaultContentSizeInPhysicalPoints = [200, 100];

// The npm package the exported project depends on, and the component it exports.
this.packageName = '';
this.componentName = '';

this.persist = function() { return { packageName: this.packageName, componentName: this.componentName }; };
this.unpersist = function(data) {
  if (data.packageName !== undefined) this.packageName = data.packageName;
  if (data.componentName !== undefined) this.componentName = data.componentName;
};

this.inspectorUIDefinition = [
  { type: 'label', text: 'Package' },
  { type: 'textinput', id: 'packageName', actionBinding: 'this.onPackageChange' },
  { type: 'label', text: 'Component' },
  { type: 'textinput', id: 'componentName', actionBinding: 'this.onComponentChange' }
];
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('packageName').value = this.packageName;
  ui.getControl('componentName').value = this.componentName;
};

this.onPackageChange = function(name) { this.packageName = this.getUI().getControl(name).value; };
this.onComponentChange = function(name) { this.componentName = this.getUI().getControl(name).value; };
